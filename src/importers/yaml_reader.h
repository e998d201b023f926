// The importers' one YAML reader: a single document read by libyaml, the
// parser under every agent's own loader, into a JSON value, its plain
// scalars typed as the agent that reads the document types them, within
// bounds that no input can pass.
//
// Quoted, block and !!str scalars are always text; a scalar with another tag
// is read as its loader reads the tag, and the Beats' loader refuses a \/
// escape in double quotes. .inf and .nan are read as the infinities and
// nan, and an integer beyond the 64-bit ranges (but a decimal one the
// Beats' loader reads as a float, which is noted) as out_of_range_integer
// carries it, values the import refuses where it would write them. Mapping keys that are
// scalars become their text; other keys, repeated keys, several documents
// for Vector, aliases that refer to themselves, a document that aliases expand past
// kMaxYamlNodes nodes or in which they repeat more than kMaxYamlAliasBytes
// bytes of text, and nesting deeper than kMaxYamlDepth are refused. For
// Puppet, two spellings of one typed key (1 and 0x1, yes and true) are a
// repeated key, a date or time key is refused, and a sequence tagged !!omap
// is the mapping its one-key entries make. The Beats' and Puppet's loaders
// read the first document of several alone: each later one that holds
// anything is noted.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"
#include "core/json_fwd.h"
#include "spec/toml_reader.h"

namespace wick {

inline constexpr std::size_t kMaxYamlNodes = 1'000'000;
inline constexpr std::size_t kMaxYamlDepth = 128;
// No layer file holds more, so no import needs aliases to repeat more.
inline constexpr std::size_t kMaxYamlAliasBytes = kSpecTextLimit;

// Whose meanings plain scalars take; yaml_scalar_forms_test.cc holds the
// table of forms with the value each gives.
enum class YamlTypes {
  // YAML 1.2 core, as Vector reads: null, true/false in three spellings,
  // decimal, 0o and 0x integers, decimal floats; yes/no/on/off, 1_000 and
  // 0755 stay text. A merge key (<<) is refused.
  core,
  // YAML 1.1 as Filebeat and Winlogbeat load it: y/yes/on and n/no/off in
  // three spellings are booleans, digits may carry '_', 0b, 0o, 0x and a
  // leading 0 (octal) are integers; merge keys merge.
  beats,
  // YAML 1.1 as Puppet loads Hiera data: yes/no/on/off/true/false/null in
  // any letter case, y and n text, '_' between digits, 0b, 0x and a leading
  // 0 (octal); merge keys merge, and a scalar tagged "!" is typed as if it
  // had no tag.
  puppet,
};

// A value the reader kept as text where the agent's own loader may read it
// otherwise, or a merge it resolved where loaders differ, or a later
// document the loader never reads. `key` is the top-level key it lies under
// (empty when the document is not a mapping, and for a later document);
// `text` begins "line {}, column {}: ".
struct YamlNote {
  std::string key;
  std::string text;
  // The agent loads the value but fails where it uses it: a reader that
  // imports `key` refuses the import with `text`.
  bool refuses = false;
};

// An empty text (or one of comments only) is null; one byte order mark
// before the text is no part of it. A second one is refused for the Beats,
// and named in the error where it keeps the text from being read; one that
// begins a later line is read as the loader reads it (yaml_loader.h). Errors
// read "line {}, column {}: {}" where the position is known.
Result<Json> read_yaml(std::string_view text, YamlTypes types = YamlTypes::core,
                       std::vector<YamlNote>* notes = nullptr);

// The text as a loader reads it when handed the byte order marks it begins
// with, as Puppet hands Psych its Hiera data files: libyaml skips one mark
// where the first line begins, and reads that line one column right of the
// lines below; a second mark is a character of that line.
Result<Json> read_yaml_as_given(std::string_view text, YamlTypes types, std::vector<YamlNote>* notes = nullptr);

}  // namespace wick
