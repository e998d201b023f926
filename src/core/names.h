// Rules for the names of objects, team slugs, label keys and label values.
// Every character they allow is ASCII, except in label values.
#pragma once

#include <string_view>

#include "core/error.h"
#include "core/spec_kind.h"

namespace wick {

// A team slug: 1 to 63 of a-z, 0-9 and '-', not starting with '-'.
bool is_valid_slug(std::string_view text);

// An object name of the given kind. Secret: one or more of A-Z, a-z, 0-9
// and '_'. Other kinds: 1 to 253 of a-z, 0-9, '.' and '-', starting and
// ending with a letter or digit.
bool is_valid_object_name(SpecKind kind, std::string_view name);

// At most 256 characters and no control character (U+0000-U+001F,
// U+007F-U+009F).
bool is_valid_label_value(std::string_view text);

// 1 to 128 of a-z, 0-9, '-', '.', '/' and '_', starting and ending with a
// letter or digit; fails with "invalid label key {key}".
Status check_label_key(std::string_view key);

}  // namespace wick
