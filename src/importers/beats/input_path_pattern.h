// The pattern of filebeat.config.inputs.path as Filebeat reads it, with the
// path matching of Go, the Beats' language: within one segment of the path,
// '*' is any run of characters, '?' any one character, [...] one character
// of a class of characters and ranges ([^...] one outside it), and a
// backslash takes the next character as it is. Every segment may hold them.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"

namespace wick {

// The text of filebeat.config.inputs.path as a pattern of files below the
// configuration's directory, or an absolute one. ${path.config} stands for
// that directory: at the start, it goes with the '/'s after it, which Go
// cleans away however many there are; any other "${path.config}/" is
// removed.
std::string input_path_pattern(std::string_view setting);

// Whether a segment holds a character that makes it a pattern: * ? [ or a
// backslash. One without is a plain name.
bool is_segment_pattern(std::string_view segment);

// Fails with the reason Filebeat refuses the pattern for: "[ without ]",
// "an empty class", "a range without its end", "a - where a class needs a
// character; write \-", "a backslash at the end", "a byte that is not UTF-8
// in a class". Each segment that is a pattern must be one on its own too.
Status check_path_pattern(std::string_view pattern);

// Whether the name (one segment, no '/') matches the segment's pattern,
// compared byte by byte where Go compares bytes and character by character
// where it decodes characters. A pattern check_path_pattern refuses matches
// nothing.
bool segment_matches(std::string_view pattern, std::string_view name);

// The most paths one pattern may reach on its way to the files: a pattern
// of many segments over a large tree fails rather than walking it.
inline constexpr std::size_t kMaxPatternPaths = 10000;

// The regular files (links followed) that `pattern`, a '/'-separated path,
// names below `base` (unless it is absolute), sorted by path. Empty segments
// are skipped, but a pattern that ends in '/' names no file: Go splits off
// what follows the last '/', and an empty name matches nothing. Directories
// that cannot be listed add nothing. Fails when the pattern is refused, or
// reaches more than kMaxPatternPaths paths.
Result<std::vector<std::filesystem::path>> files_matching(const std::filesystem::path& base, std::string_view pattern);

}  // namespace wick
