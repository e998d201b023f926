// The importers' one YAML reader: a single document read into a JSON value
// with YAML 1.2 core typing, within bounds that no input can pass.
//
// Plain scalars: null (~, null, Null, NULL, empty), booleans (true, True,
// TRUE, false, False, FALSE), decimal integers, 0o octal and 0x hex integers,
// and decimal floats. Numbers with a leading zero ("0755", "007.5") and
// yes/no/on/off stay text, as does anything quoted or tagged !!str. .inf and
// .nan are refused: JSON has no form for them. Mapping keys that are scalars
// become their text; other keys, repeated keys, several documents, aliases
// that refer to themselves, a document that aliases expand past
// kMaxYamlNodes, and nesting deeper than kMaxYamlDepth are refused.
#pragma once

#include <cstddef>
#include <string_view>

#include "core/error.h"
#include "core/json_fwd.h"

namespace wick {

inline constexpr std::size_t kMaxYamlNodes = 1'000'000;
inline constexpr std::size_t kMaxYamlDepth = 128;

// An empty text (or one of comments only) is null. Errors read
// "line {}, column {}: {}" where the position is known.
Result<Json> read_yaml(std::string_view text);

}  // namespace wick
