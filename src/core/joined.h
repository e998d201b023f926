// Texts joined with a separator.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace wick {

inline std::string joined(const std::vector<std::string>& items, std::string_view separator) {
  std::string text;
  for (const std::string& item : items) {
    if (!text.empty()) text += separator;
    text += item;
  }
  return text;
}

}  // namespace wick
