// A number as Ruby writes it (Integer#to_s, Float#to_s): the name a Hiera
// key that Puppet's loader reads as a number has once the module that
// Puppet's lookup hands the hash to writes the key out.
#pragma once

#include <string>

#include "core/json_fwd.h"

namespace wick {

// `number` is an integer or a finite float: 8, 1000.0, 1.5, 1.0e+16, 1.0e-05.
std::string ruby_number_text(const Json& number);

}  // namespace wick
