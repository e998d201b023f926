// What the importers' fuzz targets check of what they produce: every key
// and string is UTF-8, and a written layer reads back as TOML and as a spec
// file, within the spec files' limits.
#pragma once

#include <string_view>

#include "core/json.h"
#include "core/unicode.h"
#include "fuzz_check.h"
#include "importers/toml_form.h"
#include "spec/toml_reader.h"

namespace wick::fuzz {

inline bool all_text_utf8(const Json& value) {
  if (value.is_string()) return is_valid_utf8(value.get_ref<const std::string&>());
  if (value.is_array()) {
    for (const Json& item : value) {
      if (!all_text_utf8(item)) return false;
    }
  }
  if (value.is_object()) {
    for (const auto& [key, member] : value.items()) {
      if (!is_valid_utf8(key) || !all_text_utf8(member)) return false;
    }
  }
  return true;
}

inline void check_layer_text(std::string_view text) {
  FUZZ_CHECK(is_valid_utf8(text));
  auto back = read_toml_input("layer.toml", text);
  FUZZ_CHECK(static_cast<bool>(back));
  FUZZ_CHECK(all_text_utf8(*back));
  FUZZ_CHECK(read_spec_toml(text).ok());
}

}  // namespace wick::fuzz
