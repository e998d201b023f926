// What the readers of spec documents share: the known-keys test of a table,
// the `usableBy` reader, and the prefixes that put the place of a problem in
// front of an inner message ("spec: uses: web: missing field `template`").
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"
#include "core/json_fwd.h"

namespace wick {

// Fails with "expected a table" when `value` is not an object, else with
// "unknown field {}" (quoted) for its first key, in byte order, that is not
// in `keys`.
Status expect_table_with_keys(const Json& value, std::initializer_list<std::string_view> keys);

// The teams under `usableBy` of a Route or Template spec table; empty when
// the key is absent.
Result<std::vector<std::string>> read_usable_by(const Json& spec);

std::string prefix_alerts_error(std::string_view message);
std::string prefix_params_error(std::string_view message);
std::string prefix_selector_error(std::string_view message);
std::string prefix_tags_from_labels_error(std::string_view message);
std::string prefix_use_defaults_error(std::string_view message);
std::string prefix_uses_error(std::string_view message);
std::string prefix_metadata_error(std::string_view message);
std::string prefix_spec_error(std::string_view message);
std::string prefix_for_each_error(std::string_view instance_key, std::string_view message);

// The message for a badly formed entry of `spec.instances`. When the entry
// looks like an instance key spelled as nested tables ([spec.instances.
// inputs.cpu]), it suggests the one quoted key.
std::string prefix_instance_error(const Json& entry, std::string_view instance_key, std::string_view message);

}  // namespace wick
