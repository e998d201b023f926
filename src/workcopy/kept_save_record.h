// The record `.glimmerwick/kept-saves`: every file an update kept beside
// its target (kept_save.h), written as the file is moved, so that a
// command killed or failing after it still leaves it named, for the
// command that completes the update to report and for `status` and `diff`
// to show until the user removes the file.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"
#include "core/text_cause.h"
#include "workcopy/file_system.h"
#include "workcopy/file_system_abilities.h"
#include "workcopy/kept_save.h"

namespace wick {

inline constexpr const char* kKeptSavesRelative = ".glimmerwick/kept-saves";
// Where a record that cannot be read is set aside, never overwritten: the
// kept files it names are out of every list until the user reads it.
// "-2", "-3" ... follow when the name is taken.
inline constexpr const char* kUnreadableKeptSavesRelative = ".glimmerwick/kept-saves.unreadable";

struct RecordedKeptSave {
  KeptSave save;
  // The staging directory of the update that kept it (a name in
  // `.glimmerwick`), which its journal names.
  std::string stage;

  bool operator==(const RecordedKeptSave&) const = default;
};

// The record's text: one line of JSON. Entries in `kept_as` order, each
// `kept_as` once.
std::string kept_save_record_text(const std::vector<RecordedKeptSave>& entries);

// Reads a record strictly: spec paths, each kept file in its target's
// directory under a name that says which command kept it, without control
// characters. Anything else fails as "not a record of kept saves".
Result<std::vector<RecordedKeptSave>> parse_kept_save_record(std::string_view text);

// Adds what the update staged in `stage` has just kept to the record of
// the working copy at `root`, durably, and drops the entries whose files
// are gone. A record that cannot be read is set aside first (at
// kUnreadableKeptSavesRelative), never replaced. A failure names the kept
// file. The caller holds the exclusive lock.
// The record is set aside on `fs` by a rename `can` allows (by default one
// that looks first).
Status record_kept_save(const std::filesystem::path& root, const KeptSave& kept, std::string_view stage, FileSystem& fs,
                        const FileSystemAbilities& can = {});

// Fails as recording a kept save would for what lies at the record's
// place: a symbolic link on the way, or anything but a regular file there,
// saying what to remove. Checked before an update that may keep saves is
// committed.
Status check_kept_save_record_place(const std::filesystem::path& root, FileSystem& fs);

// The records set aside below `root` because they could not be read.
std::vector<std::filesystem::path> unreadable_kept_save_records(const std::filesystem::path& root, FileSystem& fs);

// The failure of reading a record that lies at its place as a file but
// cannot be read (damaged, cut short, too large, unreadable): the next
// update that keeps a save sets it aside rather than write over it. Its
// message is the read's failure, naming the record.
using UnreadableKeptSaveRecord = TextCause<struct UnreadableKeptSaveRecordTag>;

// The entries of the record whose kept files are still there; none
// without a record. A record that cannot be read fails with
// UnreadableKeptSaveRecord; anything but a file at its place as
// check_kept_save_record_place does.
Result<std::vector<RecordedKeptSave>> recorded_kept_saves(const std::filesystem::path& root, FileSystem& fs);

// Those of the update staged in `stage`, `path` order.
KeptSaves kept_saves_of_update(const std::vector<RecordedKeptSave>& recorded, std::string_view stage);

}  // namespace wick
