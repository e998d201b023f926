#include "checks/tag_name.h"

namespace wick {

bool is_valid_tag_name(std::string_view name) {
  auto head = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
  if (name.empty() || !head(name[0]) || name.substr(0, 2) == "__") return false;
  for (char c : name) {
    if (!head(c) && !(c >= '0' && c <= '9')) return false;
  }
  return name != "template_version" && name != "template" && name != "host";
}

}  // namespace wick
