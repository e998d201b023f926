/*
 * Turns KEY=VALUE arguments into a map sorted by key, and stops at the first bad one, so a caller
 * gets either every pair or an error.
 */
#include "grammar/key_values.h"

#include "core/shown_text.h"
#include "grammar/usage_error.h"

namespace wick {

Result<std::map<std::string, std::string>> parse_key_values(std::span<const std::string> args) {
  std::map<std::string, std::string> pairs;
  for (const std::string& arg : args) {
    const std::size_t eq = arg.find('=');
    if (eq == std::string::npos || eq == 0) {
      return usage_error("expected KEY=VALUE, got " + shown_quoted(arg));
    }
    pairs.insert_or_assign(arg.substr(0, eq), arg.substr(eq + 1));
  }
  return pairs;
}

}  // namespace wick
