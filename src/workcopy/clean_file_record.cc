/*
 * Turns a CleanFileRecord into text and back, accepting only the exact text the writer would give.
 * The writer puts out the version line, the time, the device and one line per entry, then seals
 * them with a checksum line. check_clean_file_record verifies the seal first, then the headers,
 * then each entry, and returns views into the caller's text. take_clean_file_line relies on that
 * check and walks the entries one at a time; parse_clean_file_record uses both to build a record
 * that owns its paths.
 */
#include "workcopy/clean_file_record.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "checks/spec_file.h"

namespace wick {
namespace {

// Records of the first version knew nothing of the device nor of the
// probe: they may have been written where the change time tells nothing.
constexpr std::string_view kVersionLine = "wickctl clean files 2\n";
// The leading space belongs to the mark: cutting it from "5 untrusted" leaves "5", which
// read_number accepts.
constexpr std::string_view kUntrusted = " untrusted";
constexpr std::int64_t kRecordNanos = 1'000'000'000;

// Rounds down, where plain division would round toward zero and put -1 ns in second 0. Here -1
// gives 0 - 1 = -1, and -1'000'000'000 gives -1 too.
std::int64_t second_of(std::int64_t ns) { return ns >= 0 ? ns / kRecordNanos : (ns + 1) / kRecordNanos - 1; }

// FNV-1a: enough to tell a damaged record from a whole one.
std::uint64_t checksum(std::string_view bytes) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (unsigned char c : bytes) hash = (hash ^ c) * 0x100000001b3ULL;
  return hash;
}

// Leaves out the device, which the header holds once for all entries. The closing space lets the
// next stamp or the path follow directly.
void append_stamp(std::string& out, const FileStamp& s) {
  out += std::to_string(s.size) + ' ' + std::to_string(s.mtime_ns) + ' ' + std::to_string(s.ctime_ns) + ' ' +
         std::to_string(s.inode) + ' ';
}

// Reads a decimal number in the form the writer gives it (no leading zero,
// no sign but '-'), so that one record has one text.
template <class Int>
bool read_number(std::string_view text, Int& value) {
  const std::string_view digits = text.starts_with('-') ? text.substr(1) : text;
  // Refuses "", "-", "01" and "-0" but lets "0" through: a lone zero passes only if no minus stood
  // before it.
  if (digits.empty() || (digits.front() == '0' && (digits.size() > 1 || digits.size() < text.size()))) return false;
  // from_chars refuses a plus sign, a minus for unsigned types and values out of range; comparing
  // the end refuses trailing characters.
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size();
}

// Reads a number and the space after it.
template <class Int>
bool take_number(std::string_view& line, Int& value) {
  const std::size_t space = line.find(' ');
  if (space == std::string_view::npos || !read_number(line.substr(0, space), value)) return false;
  line.remove_prefix(space + 1);
  return true;
}

bool take_stamp(std::string_view& line, FileStamp& s) {
  return take_number(line, s.size) && take_number(line, s.mtime_ns) && take_number(line, s.ctime_ns) &&
         take_number(line, s.inode) && s.size >= 0;
}

std::optional<CleanFileLine> parse_line(std::string_view line, std::uint64_t device) {
  CleanFileLine entry;
  if (!take_stamp(line, entry.working) || !take_stamp(line, entry.base)) return std::nullopt;
  // After eight numbers the rest of the line is the path, which must be valid before anyone joins
  // it to a directory.
  if (!is_valid_spec_path(line)) return std::nullopt;
  entry.path = line;
  entry.working.device = device;
  entry.base.device = device;
  return entry;
}

// Takes the line that starts `body` when it starts with `prefix`, and
// gives the rest of it.
std::optional<std::string_view> take_header_line(std::string_view& body, std::string_view prefix) {
  const std::size_t end = body.find('\n');
  if (end == std::string_view::npos || !body.starts_with(prefix)) return std::nullopt;
  const std::string_view rest = body.substr(prefix.size(), end - prefix.size());
  body.remove_prefix(end + 1);
  return rest;
}

std::string hex64(std::uint64_t value) {
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(value));
  return buf;
}

}  // namespace

// Both times must be older: an mtime can be set back after a write, while the ctime still shows
// the change.
bool older_than_record(const FileStamp& stamp, std::int64_t time_ns) {
  const std::int64_t second = second_of(time_ns);
  return second_of(stamp.mtime_ns) < second && second_of(stamp.ctime_ns) < second;
}

std::string clean_file_record_text(const CleanFileRecord& record) {
  std::string out(kVersionLine);
  out += "time " + std::to_string(record.time_ns) + "\n";
  out += "device " + std::to_string(record.device) + (record.trusted ? "" : std::string(kUntrusted)) + "\n";
  for (const CleanFileEntry& entry : record.entries) {
    append_stamp(out, entry.working);
    append_stamp(out, entry.base);
    out += entry.path + "\n";
  }
  out += clean_file_record_sum_line(out);
  return out;
}

std::string clean_file_record_sum_line(std::string_view body) { return "sum " + hex64(checksum(body)) + "\n"; }

std::optional<CleanFileRecordText> check_clean_file_record(std::string_view text) {
  if (!text.starts_with(kVersionLine) || !text.ends_with('\n')) return std::nullopt;
  // The last "sum " is the one that counts, since an entry's path might hold the same letters; the
  // next check makes sure it starts a line.
  const std::size_t sum_at = text.rfind("sum ", text.size() - 1);
  if (sum_at == std::string_view::npos || (sum_at > 0 && text[sum_at - 1] != '\n')) return std::nullopt;
  // Comparing the whole line also refuses a sum of another length, in capitals or with text after
  // it.
  if (text.substr(sum_at) != clean_file_record_sum_line(text.substr(0, sum_at))) return std::nullopt;
  // The version line holds no "sum ", so sum_at is never before its end and the subtraction cannot
  // wrap.
  std::string_view body = text.substr(kVersionLine.size(), sum_at - kVersionLine.size());

  CleanFileRecordText record;
  const std::optional<std::string_view> time = take_header_line(body, "time ");
  if (!time || !read_number(*time, record.time_ns)) return std::nullopt;
  std::optional<std::string_view> device = take_header_line(body, "device ");
  if (!device) return std::nullopt;
  record.trusted = !device->ends_with(kUntrusted);
  if (!record.trusted) device->remove_suffix(kUntrusted.size());
  if (!read_number(*device, record.device)) return std::nullopt;
  // An untrusted record holds nothing to trust.
  if (!record.trusted && !body.empty()) return std::nullopt;
  record.entries = body;

  std::string_view previous;
  for (bool first = true; !body.empty(); first = false) {
    // Always finds a line feed: the body ends just before the sum line, whose preceding character
    // was checked to be one.
    const std::size_t line_end = body.find('\n');
    const std::optional<CleanFileLine> line = parse_line(body.substr(0, line_end), record.device);
    // Strictly ascending paths rule out duplicates and let CleanFiles::known_clean look files up
    // in one forward pass.
    if (!line || (!first && !(previous < line->path))) return std::nullopt;
    previous = line->path;
    body.remove_prefix(line_end + 1);
  }
  return record;
}

// The returned path points into the text behind `entries`, which must outlive it. A line that does
// not parse gives an empty entry, and a last line without a line feed takes all that is left, so a
// loop over the entries still ends.
CleanFileLine take_clean_file_line(std::string_view& entries, std::uint64_t device) {
  const std::size_t end = entries.find('\n');
  CleanFileLine line = parse_line(entries.substr(0, end), device).value_or(CleanFileLine{});
  entries.remove_prefix(end == std::string_view::npos ? entries.size() : end + 1);
  return line;
}

std::optional<CleanFileRecord> parse_clean_file_record(std::string_view text) {
  std::optional<CleanFileRecordText> checked = check_clean_file_record(text);
  if (!checked) return std::nullopt;
  CleanFileRecord record;
  record.time_ns = checked->time_ns;
  record.device = checked->device;
  record.trusted = checked->trusted;
  // Sized once: growing would copy every entry into fresh pages again.
  record.entries.reserve(static_cast<std::size_t>(std::count(checked->entries.begin(), checked->entries.end(), '\n')));
  while (!checked->entries.empty()) {
    const CleanFileLine line = take_clean_file_line(checked->entries, checked->device);
    record.entries.push_back(CleanFileEntry{std::string(line.path), line.working, line.base});
  }
  return record;
}

}  // namespace wick
