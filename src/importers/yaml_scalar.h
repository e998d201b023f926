// The value of one YAML scalar as a given loader reads it, plain or with a
// tag: the rules of the YAML reader's typing, one function per loader.
#pragma once

#include <string>
#include <string_view>

#include "core/json.h"
#include "importers/yaml_graph.h"
#include "importers/yaml_reader.h"

namespace wick {

struct PlainScalar {
  enum class Kind {
    value,    // `value` holds it
    unsure,   // kept as text; loaders of this family read the form differently
    inexact,  // `value` holds what the loader reads, which is not the value written; `note` says so
    // kept as text; the agent loads it as a value it then refuses to use
    // (Puppet's lookup takes no Ruby symbol): `note` says so
    unusable,
    refused,  // `refusal` says why
  };
  Kind kind = Kind::value;
  Json value;
  std::string refusal;
  // For `unsure`, what the loader makes of it when that is known; for
  // `inexact` and `unusable`, how it reads it.
  std::string note;
  // For `refused`, what the loader takes it for when the loader refuses the
  // whole document for it, wherever it stands ("a date"); else empty.
  std::string unloadable;
  // For `refused`: the loader reads it, as `value`, but a spec file cannot
  // hold it (an infinity, nan, an integer past the 64-bit ranges, carried as
  // out_of_range_integer makes it). As a value it is carried, and the import
  // refuses it with every other such value, naming their keys.
  bool unwritable = false;
};

PlainScalar plain_scalar(YamlTypes types, std::string_view text);

// The name of the Ruby symbol a plain scalar of Puppet's (`:foo`) stands
// for, as Psych takes it: without the leading ':', and of `:"a b"` or
// `:'a b'` what the quotes hold, without a ':' that begins it.
std::string ruby_symbol_name(std::string_view plain);

// The value of a scalar, plain or quoted, that carries `tag` (one other than
// none, "!", !!str and !!merge) as the loader reads it: a tag of a kind
// (!!bool, !!int, !!float, !!null) asks for a value of that kind, !!binary
// for the text its base64 decodes to, and other tags (!!timestamp among
// them) are read as each loader reads them; a value the loader refuses is
// refused, with `refusal`.
PlainScalar tagged_scalar(YamlTypes types, YamlTag tag, std::string_view text);

// Whether the Beats' loader (go-yaml) reads a scalar's text, as it resolves
// a plain one, as a float: .inf and .nan in the spellings of its table, a
// decimal float, and the decimal forms its integer parsers refuse and its
// float parser reads within a double's range (08, an octal integer past 64
// bits, a decimal one past 64 bits); the reader keeps some of these as text
// or refuses them as values.
bool is_go_yaml_float(std::string_view text);

}  // namespace wick
