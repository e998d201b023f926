/*
 * Tests the name byte by byte, so a non-ASCII letter fails, then refuses three exact names;
 * "hosts" still passes.
 */
#include "checks/tag_name.h"

#include "core/text.h"

namespace wick {

bool is_valid_tag_name(std::string_view name) {
  auto head = [](char c) { return is_ascii_letter(c) || c == '_'; };
  if (name.empty() || !head(name[0]) || name.substr(0, 2) == "__") return false;
  for (char c : name) {
    if (!head(c) && !is_ascii_digit(c)) return false;
  }
  return name != "template_version" && name != "template" && name != "host";
}

}  // namespace wick
