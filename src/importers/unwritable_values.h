// Values an import would carry into a layer that a spec file cannot hold,
// found where they stand in the input, so that the refusal names the
// input's own file and keys rather than the layer's.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"
#include "core/json.h"

namespace wick {

// One such value: the input file, its key path there, and what it is.
struct UnwritableValue {
  std::string file;
  std::string path;
  std::string what;
};

// An integer that an input's loader reads past both 64-bit ranges, as it
// was written, carried within a JSON value (as an object of one member) so
// that the import refuses it together with every other value a spec file
// cannot hold, naming its key.
Json out_of_range_integer(std::string_view written);
bool is_out_of_range_integer(const Json& value);

// Appends every value within `value`, which stands at `path` of `file`, that
// a spec file cannot hold: a date or a time, nan or an infinity, an integer
// outside the signed 64-bit range, a string longer than a spec file's string
// limit.
void find_unwritable_values(const Json& value, std::string_view file, const std::string& path,
                            std::vector<UnwritableValue>& found);

// The most values one refusal names; the rest are counted.
inline constexpr std::size_t kListedValues = 100;

// The refusal of an import that would write them:
// "{file}: a spec file cannot hold {path} ({what}), ..." for each file in
// the order first met, joined with "; ", then "; and {n} more" past
// kListedValues.
Error unwritable_values_error(const std::vector<UnwritableValue>& found);

}  // namespace wick
