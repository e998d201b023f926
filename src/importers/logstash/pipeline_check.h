// Parsing and checking one Logstash pipeline configuration text: the one
// entry point of the configuration parser.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/error.h"
#include "importers/logstash/lscl_ast.h"

namespace wick {

class PipelineParser;

// A syntax error or a failed check, with the line and column (both from 1,
// the column in characters) of the offending position. Its message() is the
// rendered "{} at line {}, column {}".
class PipelineConfigError : public ErrorCause {
 public:
  PipelineConfigError(std::string message, std::uint32_t line, std::uint32_t column)
      : message_(std::move(message)), line_(line), column_(column) {}

  const std::string& text() const { return message_; }
  std::uint32_t line() const { return line_; }
  std::uint32_t column() const { return column_; }
  std::string message() const override;

 private:
  std::string message_;
  std::uint32_t line_;
  std::uint32_t column_;
};

// Parses `text` and checks the tree. A failure is an Error whose cause is a
// PipelineConfigError. `support_escapes` decides how quoted ids compare.
// `text` is UTF-8.
Result<PipelineConfig> parse_pipeline_config(std::string_view text, bool support_escapes);

// The error `message` at byte `position` of `text`. The position is clamped
// to the text and moved back to the start of its character; CR and tab count
// as one column each.
PipelineConfigError make_parse_error(std::string_view text, std::size_t position, std::string message);

// "Expected one of {}" at the parser's furthest failure.
PipelineConfigError format_expected_set(const PipelineParser& parser);

// "{} at line {}, column {}".
std::string format_line_column(const PipelineConfigError& error);

}  // namespace wick
