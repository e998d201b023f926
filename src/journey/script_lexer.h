// The journey script check's own JavaScript tokenizer: just enough of the
// language to find identifiers, their neighbours and their lines, without
// running or fully parsing anything.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "journey/script_error.h"

namespace wick {

enum class ScriptTokenKind { Identifier, Punctuator, String, Other };

struct ScriptToken {
  ScriptTokenKind kind;
  std::string text;        // empty for Other; a String's decoded content
  std::uint32_t line = 1;  // where the token starts, counting line feeds

  bool operator==(const ScriptToken&) const = default;
};

// The tokens of `script`, or the first failure ("unterminated string",
// "unterminated template literal", "unterminated regular expression") with
// its line. Invalid UTF-8 reads as U+FFFD. Never throws.
std::variant<std::vector<ScriptToken>, ScriptError> lex_journey_script(std::string_view script);

}  // namespace wick
