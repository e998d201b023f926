// The YAML reader's mapping keys: the text a layer names each by, and the
// keys each loader refuses or tells apart.
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/json.h"
#include "core/text.h"
#include "core/unicode.h"
#include "importers/psych_tags.h"
#include "importers/ruby_number_text.h"
#include "importers/yaml_converter.h"

namespace wick {

namespace {

// The float Puppet's loader reads for a key the reader refuses as a value
// that JSON cannot hold: .inf, .Inf and 1.0e+999 are one key to it.
std::optional<std::string> non_finite_key(const PlainScalar& typed, std::string_view text) {
  if (typed.kind != PlainScalar::Kind::refused || !typed.refusal.ends_with(" has no JSON form")) return std::nullopt;
  if (ascii_lower(text).find("nan") != std::string::npos) return "nan";
  return text.starts_with('-') ? "-inf" : "inf";
}

// A null key ("~", "null", or none at all) is text for Vector, which
// keeps it as written; the YAML 1.1 loaders give a null key, which no
// configuration key can be.
bool is_null(const PlainScalar& typed) { return typed.kind == PlainScalar::Kind::value && typed.value.is_null(); }

// What a key the Beats' loader types as other than text is to it: their
// configuration library refuses a boolean or a number for a key. A form
// the reader keeps as text or refuses as a value may be a float to that
// loader (08, .inf, .nan).
const char* typed_key_type(const PlainScalar& typed, std::string_view text) {
  switch (typed.kind) {
    case PlainScalar::Kind::value:
      if (typed.value.is_boolean()) return "a boolean";
      if (typed.value.is_number()) return "a number";
      return nullptr;
    case PlainScalar::Kind::inexact:
      return "a number";
    case PlainScalar::Kind::unsure:
    case PlainScalar::Kind::refused:
      return is_go_yaml_float(text) ? "a number" : nullptr;
    case PlainScalar::Kind::unusable:
      break;
  }
  return nullptr;
}

}  // namespace

// The key Puppet's loader makes of a key scalar that it types, told apart
// by kind (the integer 1 and the float 1.0 are two keys in Ruby); nothing
// for the other loaders, whose keys are their text.
std::optional<std::string> YamlConverter::loaded_key(const YamlNode& key) const {
  if (!loader_.keys_by_kind) return std::nullopt;
  if (!is_typed(key)) return "s" + key.text;
  if (std::optional<std::string> name = puppet_symbol_key(key)) return "s" + *name;
  const PlainScalar typed = typed_value(key);
  if (std::optional<std::string> infinite = non_finite_key(typed, key.text)) return "f" + *infinite;
  if (typed.kind != PlainScalar::Kind::value) return "s" + key.text;
  const Json& value = typed.value;
  if (value.is_string()) return "s" + value.get<std::string>();
  if (value.is_boolean()) return "b" + value.dump();
  // Ruby's hash takes -0.0 for 0.0.
  if (value.is_number_float()) return "f" + (value == 0.0 ? Json(0.0) : value).dump();
  return "i" + value.dump();
}

Result<std::string> YamlConverter::key_text(YamlRef ref) {
  const YamlNode& key = node_at(ref.node);
  if (key.kind != YamlNode::Kind::scalar) return Error(yaml_error_at(key.mark, "a mapping key is not a scalar"));
  WICK_TRY(count_bytes(key.text.size(), ref.alias));
  if (loader_.psych_tags && key.tag == YamlTag::ruby_object &&
      psych_tag_reading(key.kind, ruby_tag(ref.node)) != PsychTagReading::untagged) {
    return Error(yaml_error_at(key.mark, "the key " + wick::quoted(key.text) + " has the tag " + ruby_tag(ref.node) +
                                             ", which asks " + std::string(kRubyObjectRefused) +
                                             "; write the key without it"));
  }
  if (loader_.refuses_null_key && is_typed(key) && is_null(typed_value(key))) {
    return Error(yaml_error_at(key.mark, "the key " + wick::quoted(key.text) + " is null to " +
                                             std::string(loader_.name) +
                                             ", which takes no null key; write it in quotes"));
  }
  if (loader_.text_keys_only && is_typed(key)) {
    const PlainScalar typed = typed_value(key);
    // go-yaml refuses a tagged key as it refuses a tagged value, whatever
    // the text would be untagged (!!binary 1.5); a plain one it refuses as a
    // value (0x past 64 bits) is text to it.
    if (typed.kind == PlainScalar::Kind::refused && !typed.unwritable && key.tag != YamlTag::none) {
      return Error(yaml_error_at(key.mark, "the key " + wick::quoted(key.text) + ": " + typed.refusal));
    }
    if (const char* type = typed_key_type(typed, key.text)) {
      return Error(yaml_error_at(key.mark, "the key " + wick::quoted(key.text) + " is " + type + " to " +
                                               std::string(loader_.name) +
                                               ", which takes only text keys; write it in quotes"));
    }
    if (typed.kind == PlainScalar::Kind::value && typed.value.is_string()) return typed.value.get<std::string>();
  }
  if (loader_.keys_by_kind && is_typed(key)) {
    WICK_TRY(check_puppet_key(key));
    if (std::optional<std::string> name = puppet_symbol_key(key)) return std::move(*name);
    return puppet_key_name(key);
  }
  return key.text;
}

// The name of a key Puppet's loader types: below the top level, a number
// is named as Ruby writes it (010 is 8, 1.50 is 1.5), as the module that
// Puppet's lookup hands the hash to writes it; a text (!!binary decoded)
// is itself. Top-level keys are looked up as written, and a number never
// names a telegraf:: key.
std::string YamlConverter::puppet_key_name(const YamlNode& key) const {
  const PlainScalar typed = typed_value(key);
  if (typed.kind != PlainScalar::Kind::value) return key.text;
  if (typed.value.is_string()) return typed.value.get<std::string>();
  if (path_.size() > 1 && typed.value.is_number()) return ruby_number_text(typed.value);
  return key.text;
}

// Puppet's data files turn each key Psych reads as a Ruby symbol (:foo,
// !ruby/symbol foo) into its name as text, at every depth, before a
// lookup sees them: the key is that name ("foo").
std::optional<std::string> YamlConverter::puppet_symbol_key(const YamlNode& key) const {
  if (key.tag == YamlTag::ruby_symbol) return key.text;
  if (typed_value(key).kind != PlainScalar::Kind::unusable) return std::nullopt;
  return ruby_symbol_name(key.text);
}

// A date or time key makes Puppet's loader refuse the file; a boolean key
// below the top level makes Puppet's lookup refuse the value that holds
// it, since it takes only text and numbers for keys. A number key whose
// name the import cannot tell (1:30, which the loader's versions read
// apart) or that no layer holds (.inf) is refused there too.
Status YamlConverter::check_puppet_key(const YamlNode& key) {
  const PlainScalar typed = typed_value(key);
  if (typed.kind == PlainScalar::Kind::refused && !typed.unloadable.empty()) {
    return Error(yaml_error_at(key.mark, "the key " + wick::quoted(key.text) + " is " + typed.unloadable +
                                             " to Puppet's loader, which its safe loading refuses; write it in "
                                             "quotes"));
  }
  // Psych makes a float of a key under !!float as Ruby's Float() does, and
  // fails to load the file where that fails.
  if (key.tag == YamlTag::floating && typed.kind == PlainScalar::Kind::refused && !typed.unwritable) {
    return Error(yaml_error_at(key.mark, "the key " + wick::quoted(key.text) + ": " + typed.refusal));
  }
  if (path_.size() <= 1) return {};
  if (typed.kind == PlainScalar::Kind::value && typed.value.is_boolean()) {
    refusing_note(key.mark,
                  "the key " + wick::quoted(key.text) + " is the boolean " + typed.value.dump() +
                      " to Puppet's loader, which Puppet's lookup refuses as a key; write it in quotes",
                  key.text);
  } else if (typed.kind == PlainScalar::Kind::unsure) {
    refusing_note(key.mark,
                  "the key " + wick::quoted(key.text) + " may not be the key Puppet's lookup hands on: " +
                      (typed.note.empty() ? "YAML 1.1 loaders read this form differently" : typed.note) +
                      "; write it in quotes",
                  key.text);
  } else if (typed.kind == PlainScalar::Kind::refused && key.tag == YamlTag::binary) {
    // A text of bytes to the loader, which no layer holds.
    refusing_note(key.mark, "the key " + wick::quoted(key.text) + ": " + typed.refusal, key.text);
  } else if (typed.kind == PlainScalar::Kind::refused) {
    refusing_note(key.mark,
                  "the key " + wick::quoted(key.text) + " is a number to Puppet's loader that no layer can name (" +
                      typed.refusal + "); write it in quotes",
                  key.text);
  }
  return {};
}

}  // namespace wick
