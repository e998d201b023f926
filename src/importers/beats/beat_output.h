// The output of a Beat configuration as an Elastic Agent route: the first
// enabled output, its credentials moved into Secrets.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"
#include "core/json.h"
#include "importers/beats/beat_conversion.h"

namespace wick {

struct ConvertedOutput {
  std::optional<OutputRoute> route;
  std::vector<std::string> secrets;
  std::string path;  // of the route's settings in the configuration: output.{kind}
};

// The taken `output` value (absent: nullopt) of configuration `name`, whose
// route is named `tag`. Every credential of the credential table becomes a
// secretRef to a Secret named after the tag and the key; the value itself
// goes nowhere. An `enabled` the Beat would refuse fails it.
Result<ConvertedOutput> convert_beat_output(std::string_view name, std::string_view tag, std::optional<Json> output,
                                            std::vector<std::string>& warnings);

// Whether a dotted path from the top of a configuration names a credential
// of an output (output.{kind}.password, ...): whatever it holds becomes a
// Secret reference.
bool is_output_credential_path(std::string_view path);

}  // namespace wick
