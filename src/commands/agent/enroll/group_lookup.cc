/*
 * Finds a group's numeric id by scanning group file text line by line. lookup_group_id reads the
 * file under a size bound and passes its text to group_id_in, which cuts out the name and id with
 * field. An absent file and an absent group both give an empty optional, while a failed read stays
 * an error.
 */
#include "commands/agent/enroll/group_lookup.h"

#include "core/bounded_read.h"
#include "core/decimal_u32.h"
#include "core/shown_text.h"

namespace wick {
namespace {

// The `index`th ':'-separated field of the line.
std::optional<std::string_view> field(std::string_view line, int index) {
  // For "vector:x:998:" and index 2, two rounds drop "vector:" and "x:", and the cut at the next
  // colon leaves "998".
  for (int i = 0; i < index; ++i) {
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    line.remove_prefix(colon + 1);
  }
  return line.substr(0, line.find(':'));
}

}  // namespace

std::optional<gid_t> group_id_in(std::string_view group_file, std::string_view name) {
  while (!group_file.empty()) {
    const std::size_t lf = group_file.find('\n');
    const std::string_view line = group_file.substr(0, lf);
    // Without the npos case `lf + 1` would wrap to 0, nothing would be removed and a last line
    // without LF would be scanned forever.
    group_file.remove_prefix(lf == std::string_view::npos ? group_file.size() : lf + 1);
    if (field(line, 0) != name) continue;
    const auto id_text = field(line, 2);
    if (!id_text) continue;
    if (auto id = parse_decimal_u32(*id_text)) return static_cast<gid_t>(*id);
  }
  return std::nullopt;
}

Result<std::optional<gid_t>> lookup_group_id(const std::filesystem::path& root, std::string_view name) {
  const std::filesystem::path path = root / "etc/group";
  auto text = read_file_if_present(path, kGroupFileLimit);
  if (!text) return std::move(text).error().context("reading " + shown_path(path.string()));
  if (!*text) return std::optional<gid_t>();
  return group_id_in(**text, name);
}

}  // namespace wick
