// Reading the text of a spec file into a JSON value, within the limits that
// keep any file, however hostile, to a bounded amount of work and memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/error.h"
#include "core/json_fwd.h"

namespace wick {

inline constexpr std::size_t kSpecTextLimit = 1048576;
inline constexpr int kSpecDepthLimit = 32;
inline constexpr std::size_t kSpecKeyLimit = 10000;
inline constexpr std::size_t kSpecStringLimit = 262144;

// Why a spec text was refused. Only a TOML syntax error carries a line.
class SpecTomlError : public ErrorCause {
 public:
  SpecTomlError(std::string text, std::optional<std::uint32_t> line, bool over_limit = false)
      : text_(std::move(text)), line_(line), over_limit_(over_limit) {}
  std::string message() const override { return text_; }
  std::optional<std::uint32_t> line() const { return line_; }
  // The text is beyond one of the limits above (size, nesting, keys,
  // string length), as opposed to holding what a spec file cannot.
  bool over_limit() const { return over_limit_; }

 private:
  std::string text_;
  std::optional<std::uint32_t> line_;
  bool over_limit_;
};

// The JSON value (always an object) of a spec file's TOML text. Dates and
// times, NaN and infinities are refused, as are texts beyond the limits
// above. The error's cause is a SpecTomlError.
Result<Json> read_spec_toml(std::string_view text);

}  // namespace wick
