// The record `.glimmerwick/clean-files`: for each working file last found
// equal to its base copy, the stamps of both files then, so that `status`
// and `diff` read again only the files whose stamps changed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "workcopy/file_stamp.h"

namespace wick {

inline constexpr const char* kCleanFilesRelative = ".glimmerwick/clean-files";

// What the journal of a refresh of the record says it does. A refresh is
// no work the operator asked for: a later command that completes one says
// nothing of it.
inline constexpr const char* kCleanFilesRefresh = "refresh of the record of unchanged files";

// Far above the record of any real working copy (about 120 bytes a file).
inline constexpr std::size_t kCleanFileRecordLimit = std::size_t{64} << 20;

struct CleanFileEntry {
  std::string path;
  FileStamp working;
  FileStamp base;

  bool operator==(const CleanFileEntry&) const = default;
};

struct CleanFileRecord {
  // The file clock before the first file was looked at. A file whose times
  // fall in the same second or later may have been written again after it
  // was read without a change of stamp (on a file system that keeps whole
  // seconds), so it is never taken for unchanged.
  std::int64_t time_ns = 0;
  // The file system the record lies on, whose change time was probed when
  // it was written (change_time_probe.h). Only files on it are recorded,
  // and the stamps of the entries carry it.
  std::uint64_t device = 0;
  // False where the probe found that the change time does not tell every
  // change: such a record holds no entry, and spares later walks the
  // writing of records that could not be trusted.
  bool trusted = true;
  // In path order, each path once.
  std::vector<CleanFileEntry> entries;

  bool operator==(const CleanFileRecord&) const = default;
};

// True when both times of `stamp` lie in a second before the one of
// `time_ns`.
bool older_than_record(const FileStamp& stamp, std::int64_t time_ns);

// The file's text: a version line, the time, the device and whether it is
// trusted, one line per entry and a checksum of all before it.
std::string clean_file_record_text(const CleanFileRecord& record);

// The text's last line: "sum " and the checksum of `body`, all the text
// before that line.
std::string clean_file_record_sum_line(std::string_view body);

// nullopt for anything but a text clean_file_record_text gives: a damaged
// or foreign record is no record, and every file is read.
std::optional<CleanFileRecord> parse_clean_file_record(std::string_view text);

// One entry as it lies in a record's text.
struct CleanFileLine {
  std::string_view path;
  FileStamp working;
  FileStamp base;
};

// A record's text checked as parse_clean_file_record checks it, its entries
// left in the text: a walk that looks up each file once need not copy them.
struct CleanFileRecordText {
  std::int64_t time_ns = 0;
  std::uint64_t device = 0;
  bool trusted = true;
  std::string_view entries;  // the entry lines, for take_clean_file_line
};

std::optional<CleanFileRecordText> check_clean_file_record(std::string_view text);

// Reads the first entry line of checked `entries` and removes it; its
// stamps carry the record's `device`.
CleanFileLine take_clean_file_line(std::string_view& entries, std::uint64_t device);

}  // namespace wick
