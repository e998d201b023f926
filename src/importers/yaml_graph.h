// One YAML document as libyaml reads it, the parser the agents' own loaders
// are built on: its nodes as written, each alias a reference to the node its
// anchor names, and what each node stands for once aliases are expanded.
// Nothing here types a scalar; the YAML reader does, as each agent does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"

namespace wick {

struct YamlMark {
  std::size_t line = 0;    // from 1
  std::size_t column = 0;  // from 1, in characters
};

// "line {}, column {}: {message}"
std::string yaml_error_at(const YamlMark& mark, const std::string& message);

// "line {}, column {}: nested deeper than {max_depth} levels"
Error yaml_too_deep(const YamlMark& mark, std::size_t max_depth);

// A node's tag, as far as typing tells tags apart.
enum class YamlTag : std::uint8_t {
  none,
  non_specific,  // "!"
  str,           // !!str, and a loader's own spellings of it
  merge,         // !!merge
  boolean,       // !!bool
  integer,       // !!int
  floating,      // !!float
  null,          // !!null
  binary,        // !!binary
  timestamp,     // !!timestamp
  omap,          // !!omap, and a loader's own spellings of it
  set,           // !!set, and a loader's own spellings of it
  // Psych's own (psych_tags.h):
  ruby_symbol,  // !ruby/symbol, !ruby/sym and their forms with a name after them
  ruby_object,  // any other !ruby/ tag (!ruby/regexp, !ruby/object:Foo), and !str:, !seq:, !map: with a class
                // after them: Psych reads it by the node's kind
  local,        // a tag of this document's own: "!" and a name, as !x, that the loader reads as no other
  other,        // any other global tag: !!pairs, tag:example.com,2024:x ...
};

inline constexpr std::uint32_t kNotAnAlias = std::numeric_limits<std::uint32_t>::max();

// An entry of a collection: the node, and the alias that stands there when
// the node was written elsewhere.
struct YamlRef {
  std::uint32_t node = 0;
  std::uint32_t alias = kNotAnAlias;
};

// Counts of a node once its aliases are expanded; they stop growing at
// kYamlCountCeiling.
struct YamlExpansion {
  std::size_t nodes = 0;           // itself and what it holds, a mapping's keys not counted
  std::size_t bytes = 0;           // of its scalars' texts, keys included
  std::size_t repeated_bytes = 0;  // of those, the ones aliases within it repeat
};

inline constexpr std::size_t kYamlCountCeiling = std::numeric_limits<std::size_t>::max() / 4;

struct YamlNode {
  enum class Kind : std::uint8_t { scalar, sequence, mapping };
  Kind kind = Kind::scalar;
  bool plain = false;  // a scalar written without quotes and not as a block
  YamlTag tag = YamlTag::none;
  YamlMark mark;               // where the node begins, with its anchor and tag
  std::string text;            // a scalar's value, escapes and line folding applied
  std::vector<YamlRef> items;  // a sequence's items; a mapping's keys and values in turn
  YamlExpansion expansion;
};

struct YamlAlias {
  std::string name;
  YamlMark mark;
};

// A %YAML directive: the version the document claims.
struct YamlVersion {
  int major = 1;
  int minor = 1;
  YamlMark mark;
};

// A document after the first. The YAML 1.1 loaders (go-yaml, Psych) stop
// at the end of the first document and never parse what follows it.
struct YamlLaterDocument {
  std::size_t number = 2;  // the first document is 1
  YamlMark mark;           // its first node, or where libyaml stops reading it
  bool empty = false;      // nothing written in it: "---" alone, or comments
  std::string error;       // libyaml's refusal of it, if any; nothing after it is read
};

struct YamlGraph {
  std::vector<YamlNode> nodes;  // in the order written; the first one is the document's; none for no document
  std::vector<YamlAlias> aliases;
  // Where the first \/ escape of a double-quoted scalar stands: libyaml reads
  // it as '/', the older libyaml that go-yaml was ported from refuses it.
  std::optional<YamlMark> slash_escape;
  std::optional<YamlVersion> version;
  // The tag as written of each node tagged ruby_object, by its index: Psych
  // reads the node by it, and the errors name it.
  std::map<std::uint32_t, std::string> ruby_tags;
  std::vector<YamlLaterDocument> later_documents;
};

// The tag a loader makes of a tag of the document's own ("!" and a name),
// where it takes the spelling for one of its own (Psych's !binary is
// !!binary): YamlTag::local for any other.
using YamlLocalTags = YamlTag (*)(std::string_view spelling);

// The first document of a UTF-8 text, and what follows it in
// `later_documents`. An empty text, or one of comments only, has none. An
// alias of an anchor not yet written and nodes nested deeper than
// `max_depth` as written are refused, as is everything libyaml refuses up to
// the end of the first document; errors read "line {}, column {}: {}".
Result<YamlGraph> read_yaml_graph(std::string_view text, std::size_t max_depth, YamlLocalTags local_tags = nullptr);

}  // namespace wick
