// What Psych, the YAML loader under Puppet's, makes of a node that carries
// one of its Ruby tags (!ruby/array, !ruby/object:Set, !map:Foo ...): it
// reads the tag by the node's kind, and for most tags and kinds reads the
// node as if it were untagged ([1, 2] under !ruby/object:Set is an array).
// Where it makes a Ruby object instead, its safe loading refuses the file.
#pragma once

#include <string_view>

#include "importers/yaml_graph.h"

namespace wick {

enum class PsychTagReading {
  untagged,  // read as the node would be without the tag
  object,    // a Ruby object of a class, which safe loading refuses
  // a mapping under !ruby/hash-with-ivars: the hash its member "elements"
  // holds, not the mapping as written
  elements,
};

// Psych's safe loading, which Puppet's loader uses, makes no object of a
// Ruby class but a symbol: the whole file fails to load. Said after "asks".
inline constexpr std::string_view kRubyObjectRefused =
    "Puppet's loader for a Ruby object, which its safe loading refuses";

// The tag Psych reads a tag of the document's own ("!" and a name) as:
// its own spellings of YAML's tags (!str, !omap, !set, !binary, !float) and
// its Ruby tags;
// YamlTag::local for any other.
YamlTag psych_local_tag(std::string_view spelling);

// `tag` as written, one the graph types ruby_object.
PsychTagReading psych_tag_reading(YamlNode::Kind kind, std::string_view tag);

}  // namespace wick
