/*
 * Collects the strings of a JSON array in order: ["a", 1, "b"] gives a and b, a non-array nothing.
 */
#include "output/string_items.h"

#include "core/json.h"

namespace wick {

std::vector<std::string> string_items(const Json& array) {
  std::vector<std::string> items;
  if (!array.is_array()) return items;
  for (const Json& element : array) {
    if (element.is_string()) items.push_back(element.get<std::string>());
  }
  return items;
}

}  // namespace wick
