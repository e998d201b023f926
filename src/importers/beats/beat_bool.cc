#include "importers/beats/beat_bool.h"

#include <array>
#include <string>

#include "core/one_of.h"
#include "importers/import_types.h"

namespace wick {

namespace {

constexpr std::array<std::string_view, 6> kTrue = {"1", "t", "T", "TRUE", "true", "True"};
constexpr std::array<std::string_view, 6> kFalse = {"0", "f", "F", "FALSE", "false", "False"};

}  // namespace

Result<std::optional<bool>> beat_bool(const std::optional<Json>& value, std::string_view where) {
  if (!value || value->is_null()) return std::optional<bool>();
  if (value->is_boolean()) return std::optional<bool>(value->get<bool>());
  if (value->is_string()) {
    const std::string& text = value->get_ref<const std::string&>();
    if (one_of(kTrue, text)) return std::optional<bool>(true);
    if (one_of(kFalse, text)) return std::optional<bool>(false);
  }
  return Error(ImportParseError(std::nullopt, std::string(where) + " is " + value->dump() +
                                                  ", which the Beat does not read as a boolean and refuses to start "
                                                  "with; write true or false"));
}

}  // namespace wick
