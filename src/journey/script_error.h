// A failure of the journey script check's compile or tokenizer stage.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace wick {

struct ScriptError {
  std::string message;
  std::optional<std::uint32_t> line;  // always set by the tokenizer

  bool operator==(const ScriptError&) const = default;
};

// The line number after the first "journey.js:" in an exception's stack
// text; nullopt without one, without digits there, or above 2^32 - 1.
std::optional<std::uint32_t> script_error_line(std::string_view stack);

// The leading ASCII digits of `text`; empty when it starts otherwise.
std::string_view take_digits(std::string_view text);

}  // namespace wick
