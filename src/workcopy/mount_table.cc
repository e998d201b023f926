/*
 * Turns the text of the kernel's mount table into entries and picks from them the mount a path
 * lies on. The text is split into lines and each line into fields; a line that fails a check
 * yields no entry, and its neighbours still count. The lookup parses the whole text on each call
 * and keeps nothing between calls.
 */
#include "workcopy/mount_table.h"

#include <charconv>

#include "core/text.h"

namespace wick {
namespace {

bool is_octal(char c) { return c >= '0' && c <= '7'; }

// A field as the kernel escapes it: a space, tab, newline or backslash as
// a backslash and three octal digits. A backslash that starts no such
// escape stands for itself.
std::string unescaped(std::string_view field) {
  std::string out;
  out.reserve(field.size());
  for (std::size_t i = 0; i < field.size(); ++i) {
    // The first digit stops at 3 because three octal digits must fit one byte: \377 is 255, while
    // \400 would be 256 and stays as written. \040 gives 4 << 3, which is 32, a space.
    if (field[i] == '\\' && i + 3 < field.size() && is_octal(field[i + 1]) && is_octal(field[i + 2]) &&
        is_octal(field[i + 3]) && field[i + 1] <= '3') {
      out += static_cast<char>(((field[i + 1] - '0') << 6) | ((field[i + 2] - '0') << 3) | (field[i + 3] - '0'));
      i += 3;
    } else {
      out += field[i];
    }
  }
  return out;
}

std::optional<std::uint64_t> decimal_u64(std::string_view text) {
  std::uint64_t value = 0;
  if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Digits must fill the whole field, so "3x" is refused, and a value past 64 bits comes back as
  // an error.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<MountTableEntry> entry_of_line(std::string_view line) {
  const std::vector<std::string_view> fields = split_text(line, ' ');
  // The six fixed fields, the separator, and the three after it.
  if (fields.size() < 10) return std::nullopt;
  // Optional fields vary in number, so the search for "-" starts right after the six fixed ones.
  std::size_t separator = 6;
  while (separator < fields.size() && fields[separator] != "-") ++separator;
  // The separator and three fields make four. Without a separator the difference is 0, so such a
  // line is refused here as well.
  if (fields.size() - separator != 4) return std::nullopt;
  for (std::size_t i = 0; i < 6; ++i) {
    if (fields[i].empty()) return std::nullopt;
  }
  const std::optional<std::uint64_t> id = decimal_u64(fields[0]);
  if (!id || !decimal_u64(fields[1])) return std::nullopt;
  std::string mount_point = unescaped(fields[4]);
  // Checked after unescaping, since \000 becomes a NUL only there.
  if (!mount_point.starts_with('/') || mount_point.find('\0') != std::string::npos) return std::nullopt;
  while (mount_point.size() > 1 && mount_point.ends_with('/')) mount_point.pop_back();
  return MountTableEntry{*id, std::move(mount_point)};
}

// Whether `path` is `mount_point` or lies below it.
bool lies_on(std::string_view path, std::string_view mount_point) {
  // The root needs its own rule: in "/etc" the character after the prefix "/" is "e", which the
  // test below would refuse.
  if (mount_point == "/") return path.starts_with('/');
  // For the mount point "/srv/data", "/srv/data/a" passes but "/srv/database" does not, as its
  // next character is "b".
  return path.starts_with(mount_point) && (path.size() == mount_point.size() || path[mount_point.size()] == '/');
}

}  // namespace

std::vector<MountTableEntry> parse_mount_table(std::string_view text) {
  std::vector<MountTableEntry> entries;
  for (std::string_view line : split_text(text, '\n')) {
    if (std::optional<MountTableEntry> entry = entry_of_line(line)) entries.push_back(std::move(*entry));
  }
  return entries;
}

std::optional<std::uint64_t> mount_id_in_table(std::string_view text, std::string_view resolved) {
  std::optional<std::uint64_t> id;
  std::size_t longest = 0;
  for (const MountTableEntry& entry : parse_mount_table(text)) {
    // Only a shorter mount point is passed over. One of equal length replaces the earlier, so the
    // last of several mounts on the same point wins.
    if (!lies_on(resolved, entry.mount_point) || entry.mount_point.size() < longest) continue;
    longest = entry.mount_point.size();
    id = entry.id;
  }
  return id;
}

}  // namespace wick
