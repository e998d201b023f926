#include "importers/psych_tags.h"

#include <algorithm>
#include <array>

namespace wick {

namespace {

// The tags of a scalar Psych makes an object of; any other scalar it reads
// as a plain one.
constexpr std::array<std::string_view, 9> kScalarObjects = {"!ruby/object:BigDecimal",
                                                            "!ruby/object:DateTime",
                                                            "!ruby/object:Complex",
                                                            "!ruby/object:Rational",
                                                            "!ruby/range",
                                                            "!ruby/regexp",
                                                            "!ruby/class",
                                                            "!ruby/module",
                                                            "!ruby/encoding"};

// A class after a string's tag: a string of that class.
bool names_a_string_class(std::string_view tag) { return tag.starts_with("!str:") || tag.starts_with("!ruby/string:"); }

bool makes_a_mapping_object(std::string_view tag) {
  // A hash of the class Hash itself is a hash.
  if (tag == "!ruby/object:Hash") return false;
  for (std::string_view prefix : {"!ruby/struct", "!ruby/object", "!ruby/exception"}) {
    if (tag.starts_with(prefix)) return true;
  }
  for (std::string_view prefix :
       {"!ruby/array:", "!ruby/hash:", "!map:", "!ruby/marshalable:", "!ruby/hash-with-ivars:"}) {
    if (tag.starts_with(prefix)) return true;
  }
  return tag == "!ruby/range" || names_a_string_class(tag);
}

}  // namespace

YamlTag psych_local_tag(std::string_view spelling) {
  // Spellings Psych reads as it reads YAML's own tags.
  struct Spelling {
    std::string_view tag;
    YamlTag value;
  };
  static constexpr Spelling kSpellings[] = {
      {"!str", YamlTag::str},          {"!str:", YamlTag::str},       {"!ruby/string", YamlTag::str},
      {"!ruby/string:", YamlTag::str}, {"!omap", YamlTag::omap},      {"!set", YamlTag::set},
      {"!binary", YamlTag::binary},    {"!float", YamlTag::floating},
  };
  for (const Spelling& named : kSpellings) {
    if (spelling == named.tag) return named.value;
  }
  // Psych reads every tag that begins so as a symbol's.
  if (spelling.starts_with("!ruby/sym")) return YamlTag::ruby_symbol;
  // A class named after Psych's shorthand of a string, a sequence or a
  // mapping is a Ruby class, as after !ruby/.
  for (std::string_view prefix : {"!ruby/", "!str:", "!seq:", "!map:"}) {
    if (spelling.starts_with(prefix)) return YamlTag::ruby_object;
  }
  return YamlTag::local;
}

PsychTagReading psych_tag_reading(YamlNode::Kind kind, std::string_view tag) {
  switch (kind) {
    case YamlNode::Kind::scalar:
      if (names_a_string_class(tag) ||
          std::find(kScalarObjects.begin(), kScalarObjects.end(), tag) != kScalarObjects.end()) {
        return PsychTagReading::object;
      }
      break;
    case YamlNode::Kind::sequence:
      if (tag.starts_with("!ruby/array:") || tag.starts_with("!seq:")) return PsychTagReading::object;
      break;
    case YamlNode::Kind::mapping:
      if (tag == "!ruby/hash-with-ivars") return PsychTagReading::elements;
      if (makes_a_mapping_object(tag)) return PsychTagReading::object;
      break;
  }
  return PsychTagReading::untagged;
}

}  // namespace wick
