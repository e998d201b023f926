// Reading a reply member that counts only when it is a text.
#pragma once

#include <string>
#include <string_view>

#include "core/json.h"

namespace wick {

// The member when it is a text, else nullptr (absent, null or any other type).
inline const std::string* text_member(const Json& value, std::string_view key) {
  const Json& member = member_or_null(value, key);
  return member.is_string() ? &member.get_ref<const std::string&>() : nullptr;
}

}  // namespace wick
