/*
 * Walks a JSON value depth first, appending a record for each value that a spec file cannot hold,
 * and turns the gathered records into one error. The walk has no state of its own: the caller owns
 * `found`, may pass it through several walks, and asks for the error once something was found. An
 * integer too large for 64 bits travels through the walk as an object with one marked member.
 */
#include "importers/unwritable_values.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "importers/import_types.h"
#include "importers/toml_form.h"
#include "spec/toml_reader.h"

namespace wick {

namespace {

constexpr std::string_view kOutOfRangeIntegerMember = "$__wick_private_integer";

}  // namespace

Json out_of_range_integer(std::string_view written) {
  return Json{{std::string(kOutOfRangeIntegerMember), std::string(written)}};
}

bool is_out_of_range_integer(const Json& value) {
  return value.is_object() && value.size() == 1 && value.begin().key() == kOutOfRangeIntegerMember &&
         value.begin().value().is_string();
}

void find_unwritable_values(const Json& value, std::string_view file, const std::string& path,
                            std::vector<UnwritableValue>& found) {
  const auto add = [&](std::string what) { found.push_back({std::string(file), path, std::move(what)}); };
  // Both marked objects are tested ahead of plain objects; otherwise the walk would descend into
  // them and take the marker's text for an ordinary string.
  if (is_toml_datetime(value)) {
    add("datetime " + toml_datetime_text(value) + ": quote it as a string");
  } else if (is_out_of_range_integer(value)) {
    const std::string& written = value.begin().value().get_ref<const std::string&>();
    // The sign alone decides the side, as the text is kept as written and may be hexadecimal.
    add("integer " + written + ", " +
        (written.starts_with('-') ? "below " + std::to_string(std::numeric_limits<std::int64_t>::min())
                                  : "above " + std::to_string(std::numeric_limits<std::int64_t>::max())));
  } else if (value.is_object()) {
    for (const auto& [key, member] : value.items())
      find_unwritable_values(member, file, member_key_path(path, key), found);
  } else if (value.is_array()) {
    for (std::size_t i = 0; i < value.size(); ++i)
      find_unwritable_values(value[i], file, element_key_path(path, i), found);
  } else if (value.is_number_float() && !std::isfinite(value.get<double>())) {
    const double number = value.get<double>();
    add(std::isnan(number) ? "nan" : number > 0 ? "inf" : "-inf");
  } else if (value.is_number_unsigned() &&
             value.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
    // A signed integer needs no such test, since its type cannot leave the range.
    add("integer " + std::to_string(value.get<std::uint64_t>()) + ", above " +
        std::to_string(std::numeric_limits<std::int64_t>::max()));
  } else if (value.is_string() && value.get_ref<const std::string&>().size() > kSpecStringLimit) {
    add("a string of " + std::to_string(value.get_ref<const std::string&>().size()) + " bytes, the limit is " +
        std::to_string(kSpecStringLimit));
  }
}

Error unwritable_values_error(const std::vector<UnwritableValue>& found) {
  std::vector<std::string> files;
  for (const UnwritableValue& value : found) {
    // A linear search keeps the files in the order first met.
    if (std::find(files.begin(), files.end(), value.file) == files.end()) files.push_back(value.file);
  }
  std::string text;
  std::size_t listed = 0;
  for (const std::string& file : files) {
    // Stops before writing a file's heading with no values under it.
    if (listed == kListedValues) break;
    text += (text.empty() ? "" : "; ") + file + ": a spec file cannot hold ";
    bool first = true;
    for (const UnwritableValue& value : found) {
      // Picks out this file's records even where those of other files lie between them.
      if (value.file != file || listed == kListedValues) continue;
      text +=
          (first ? "" : ", ") + (value.path.empty() ? std::string("the value") : value.path) + " (" + value.what + ")";
      first = false;
      ++listed;
    }
  }
  // With 102 records, 100 are listed and this adds "; and 2 more".
  if (listed < found.size()) text += "; and " + std::to_string(found.size() - listed) + " more";
  return Error(ImportParseError(std::nullopt, std::move(text)));
}

}  // namespace wick
