// The rule for the names of tags that tell the uses of a template apart
// (`useTag`, the tags of forEach).
#pragma once

#include <string_view>

namespace wick {

// Not empty; an ASCII letter or '_' first, then ASCII letters, digits and
// '_'; not beginning with "__"; none of template_version, template, host.
bool is_valid_tag_name(std::string_view name);

}  // namespace wick
