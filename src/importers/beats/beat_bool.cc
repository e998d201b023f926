/*
 * Reads one configuration value as a boolean, or refuses it with a message that tells the user
 * what to write. A text holding a variable reference is refused first, naming the variable; then
 * come real booleans, the two tables of accepted texts, and last the general refusal, which
 * carries the caller's consequence.
 */
#include "importers/beats/beat_bool.h"

#include <array>
#include <string>
#include <utility>

#include "core/one_of.h"
#include "importers/import_types.h"

namespace wick {

namespace {

constexpr std::array<std::string_view, 6> kTrue = {"1", "t", "T", "TRUE", "true", "True"};
constexpr std::array<std::string_view, 6> kFalse = {"0", "f", "F", "FALSE", "false", "False"};

// The variable that the first ${NAME} or ${NAME:default} reference in
// `text` names.
std::optional<std::string> beat_variable(std::string_view text) {
  // In x${B:true} the reference opens at 1 and closes at 9, so inside is B:true and the name is B.
  const std::size_t open = text.find("${");
  if (open == std::string_view::npos) return std::nullopt;
  const std::size_t close = text.find('}', open);
  if (close == std::string_view::npos) return std::nullopt;
  const std::string_view inside = text.substr(open + 2, close - open - 2);
  // Without a colon find gives npos, and substr then takes the whole inside as the name.
  const std::string_view name = inside.substr(0, inside.find(':'));
  // ${} and ${:x} name nothing; such a text gets the general refusal instead.
  if (name.empty()) return std::nullopt;
  return std::string(name);
}

// The refusal of a text holding such a reference, where a boolean is read.
std::optional<Error> variable_refusal(const Json& value, std::string_view where) {
  if (!value.is_string()) return std::nullopt;
  std::optional<std::string> variable = beat_variable(value.get_ref<const std::string&>());
  if (!variable) return std::nullopt;
  return Error(ImportParseError(std::nullopt, std::string(where) + " is " + value.dump() +
                                                  ", which the Beat takes from the variable " + *variable +
                                                  " when it starts; the import cannot know its value: write true or "
                                                  "false"));
}

}  // namespace

Result<std::optional<bool>> beat_bool(const std::optional<Json>& value, std::string_view where,
                                      std::string_view consequence) {
  // An empty optional inside a successful Result leaves the default to the caller.
  if (!value || value->is_null()) return std::optional<bool>();
  if (std::optional<Error> refusal = variable_refusal(*value, where)) return std::move(*refusal);
  if (value->is_boolean()) return std::optional<bool>(value->get<bool>());
  if (value->is_string()) {
    const std::string& text = value->get_ref<const std::string&>();
    if (one_of(kTrue, text)) return std::optional<bool>(true);
    if (one_of(kFalse, text)) return std::optional<bool>(false);
  }
  // A number ends here too: 1 is refused while the text '1' is true.
  return Error(ImportParseError(std::nullopt, std::string(where) + " is " + value->dump() +
                                                  ", which the Beat does not read as a boolean" +
                                                  std::string(consequence) + "; write true or false"));
}

}  // namespace wick
