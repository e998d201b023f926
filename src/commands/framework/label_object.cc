/*
 * Parses all arguments before building the JSON object, so a bad one returns its error and no
 * partial object.
 */
#include "commands/framework/label_object.h"

#include "core/json.h"
#include "grammar/key_values.h"

namespace wick {

Result<Json> label_object(std::span<const std::string> args) {
  WICK_ASSIGN(auto pairs, parse_key_values(args));
  Json object = Json::object();
  for (const auto& [key, value] : pairs) object[key] = value;
  return object;
}

}  // namespace wick
