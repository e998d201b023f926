/*
 * Turns a name into a file name byte by byte, and adds context to an error about such a name.
 */
#include "core/safe_file_name.h"

#include "core/text.h"

namespace wick {

std::string safe_name_chars(std::string_view name) {
  std::string safe(name);
  for (char& c : safe) {
    if (!is_ascii_alnum(c) && c != '.' && c != '_' && c != '-') c = '_';
  }
  return safe;
}

std::string safe_file_name(std::string_view name, std::string_view fallback) {
  std::string safe = safe_name_chars(name);
  // Tested after the replacement, which adds no '.': "../a" is ".._a" by now and gives `fallback`,
  // returned unchecked.
  if (safe.empty() || safe.front() == '.') return std::string(fallback);
  return safe;
}

Error named_by_server(Error error, std::string_view item) {
  return std::move(error).context(std::string(item) + " takes its name from the server");
}

}  // namespace wick
