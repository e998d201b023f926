// The record of unchanged files as one walk over a working copy uses it:
// which pairs of files it may skip, what it found unchanged, and the
// record's refresh at the end.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "workcopy/change_time_probe.h"
#include "workcopy/clean_file_record.h"
#include "workcopy/file_stamp.h"
#include "workcopy/file_system.h"
#include "workcopy/working_copy_lock.h"

namespace wick {

class CleanFiles {
 public:
  // The record of the working copy at `root`. Anything at its place that
  // is not a whole record of the file system of `.glimmerwick` (missing,
  // too large, unreadable, damaged, a directory, a link, a record brought
  // from another file system) counts as none, and the refresh replaces it.
  // `walk_time_ns` is the file clock before the walk looked at any file.
  static CleanFiles load(const std::filesystem::path& root, FileSystem& fs,
                         std::int64_t walk_time_ns = file_clock_now_ns());

  // True when the pair was found unchanged with these very stamps, and
  // neither file was written in the second of the record or later. The
  // record is read on from the last path asked for, so asking in path order
  // reads it once.
  bool known_clean(const std::string& path, const FileStamp& working, const FileStamp& base);

  // What a comparison of the pair found, from stamps taken before the files
  // were read: a file written meanwhile then no longer matches.
  void found(const std::string& path, const FileStamp& working, const FileStamp& base, bool clean);

  // True when the walk found unchanged files the record lacks.
  bool gained() const { return gained_; }

  // The record to keep: the old one with the walk's findings.
  CleanFileRecord updated() const;
  // The record to keep where the change time tells no change: no entry,
  // and a mark that spares later walks the refresh.
  CleanFileRecord untrusted() const;

 private:
  // The checked text of the loaded record; its entries are read as the
  // walk asks for them rather than copied out all at once. Shared, so that
  // the views below stay valid in a copy.
  std::shared_ptr<const std::string> text_;
  std::string_view entries_;
  // Where known_clean reads on: the entries after `current_`.
  std::string_view rest_;
  std::optional<CleanFileLine> current_;
  // The time below which the loaded record is trusted.
  std::int64_t trusted_before_ns_ = 0;
  // The file system of `.glimmerwick`, where the record lies; none when it
  // cannot be told, and then nothing is recorded.
  std::optional<std::uint64_t> device_;
  // The loaded record says this file system's change time cannot be
  // trusted: nothing is recorded.
  bool untrusted_ = false;
  // Taken before the walk looked at any file.
  std::int64_t walk_time_ns_ = 0;
  std::map<std::string, std::optional<CleanFileEntry>> findings_;
  bool gained_ = false;
};

// Writes the updated record through the update journal when the walk gained
// something and `lock` can be made exclusive at once; where `probe` finds
// that the file system's change time does not tell every change, the
// untrusted record instead. A cache is never worth waiting or failing for:
// a busy lock or a failed write leaves the old record.
void refresh_clean_files(const std::filesystem::path& root, WorkingCopyLock& lock, const CleanFiles& files,
                         FileSystem& fs, const ChangeTimeCalls& probe = {});

}  // namespace wick
