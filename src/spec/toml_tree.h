// Parsing a text into a toml++ tree safely, for the program's TOML readers
// (spec files, the configuration file). Include it only from .cc files (it
// pulls in toml++).
//
// A 1 MiB text can spell a header of half a million dotted segments, which
// the parser builds (and takes apart) recursively, one level per segment. The
// parse therefore runs on a thread whose stack, sized by the text, holds the
// deepest tree the text can spell, and the parsed tree is dismantled level by
// level afterwards.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <toml++/toml.h>

namespace wick {

struct TomlSyntaxError {
  std::string description;      // the parser's text, without any position
  toml::source_position begin;  // line 0 when the parser gave no position
};

// Byte offsets of the parser's positions (1-based lines split at line feeds,
// 1-based columns counted in characters) in one text.
class SourceOffsets {
 public:
  explicit SourceOffsets(std::string_view text);
  // The offset of `position`, at most the text's length.
  std::size_t offset(const toml::source_position& position) const;

 private:
  std::string_view text_;
  std::vector<std::size_t> line_starts_;
};

// The line of `text` an error of its parse begins on: 1 plus the line feeds
// before it; nothing when the parser gave no position.
std::optional<std::uint32_t> syntax_error_line(std::string_view text, const TomlSyntaxError& error);

// Parses `text` and calls `visit` with the root table, or calls `refused`
// with the parser's error. The table holds the string values TOML reads in
// the text where toml++ reads others (see line_ending_backslash.h). Both
// callbacks run on the large-stack thread, so `visit` may walk the tree. An
// exception of the parser (out of memory) or of either callback is thrown
// again here, on the calling thread.
void visit_parsed_toml(std::string_view text, const std::function<void(const toml::table&)>& visit,
                       const std::function<void(const TomlSyntaxError&)>& refused);

}  // namespace wick
