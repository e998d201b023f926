// Test helper: the outcome of reading JSON text through an entry, as text.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "core/json.h"
#include "spec/record_reader.h"

namespace wick::testing {

// "ok", or the error text of the failed read.
template <class T>
std::string read_outcome(std::string_view json) {
  auto result = deserialize_spec_value<T>(Json::parse(json));
  return result ? "ok" : result.error().to_string();
}

template <class T>
T read_ok(std::string_view json) {
  auto result = deserialize_spec_value<T>(Json::parse(json));
  if (!result) throw std::runtime_error(result.error().to_string());
  return std::move(result).value();
}

}  // namespace wick::testing
