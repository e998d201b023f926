// The value of one plain YAML scalar as a given loader reads it: the rules
// of the YAML reader's typing, one function per loader.
#pragma once

#include <string>
#include <string_view>

#include "core/json.h"
#include "importers/yaml_reader.h"

namespace wick {

struct PlainScalar {
  enum class Kind {
    value,    // `value` holds it
    unsure,   // kept as text; loaders of this family read the form differently
    refused,  // `refusal` says why
  };
  Kind kind = Kind::value;
  Json value;
  std::string refusal;
  std::string note;  // for `unsure`, what the loader makes of it when that is known
};

PlainScalar plain_scalar(YamlTypes types, std::string_view text);

}  // namespace wick
