/*
 * Builds the error text from the path and message that `SpecReadError` keeps apart, and provides
 * ready-made text-form entries for string lists and string maps.
 */
#include "spec/record_reader.h"

#include "core/json.h"

namespace wick {

std::string SpecReadError::message() const {
  std::string path = format_error_path(path_);
  // Compares formatted text, so a path made of the single key "." also drops its prefix.
  if (path == ".") return step_message_;
  return path + ": " + step_message_;
}

Result<std::vector<std::string>> from_value_string_list(const Json& value) {
  return from_value<std::vector<std::string>>(value);
}

Result<std::map<std::string, std::string>> from_value_string_map(const Json& value) {
  return from_value<std::map<std::string, std::string>>(value);
}

}  // namespace wick
