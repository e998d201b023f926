// The tolerant SMI MIB module reader: module texts in, resolved objects out.
// It recognises a small fixed grammar, steps over everything else and never
// fails; definitions whose OID cannot be traced to a root are listed apart.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "mib/mib_object.h"

namespace wick {

// The largest module file read: the biggest real modules are a few MiB.
inline constexpr std::size_t kMibFileLimit = std::size_t{64} << 20;

// Whether objects take their DESCRIPTION text: only some forms of output
// show it, and it is most of the text the objects hold.
enum class MibDescriptions { kKept, kDropped };

// The objects of the result view the sources' labels and texts: the
// sources must outlive the result, and a MibSource must stay where it is
// (a vector of them may move as a whole, not grow).
MibParseResult parse_mib_modules(std::span<const MibSourceView> sources,
                                 MibDescriptions descriptions = MibDescriptions::kKept);
MibParseResult parse_mib_modules(std::span<const MibSource> sources);
// Sources that go at the end of the call would leave the result dangling.
MibParseResult parse_mib_modules(std::vector<MibSource>&& sources) = delete;

// Reads the tokens between the braces of an OID value into `parent` and
// `sub_ids`.
void read_oid_value(std::span<const MibToken> value, std::optional<std::string_view>& parent,
                    std::vector<std::uint32_t>& sub_ids);

// Every clause an object takes from a definition's body, found in one pass
// over the body. A clause is the tokens after the first word of its keyword,
// up to the next clause keyword at bracket depth 0.
MibClauses read_mib_clauses(std::span<const MibToken> body);

// The SYNTAX text of a clause: OCTET STRING (SIZE (0..255)).
std::string join_syntax_tokens(std::span<const MibToken> tokens);

}  // namespace wick
