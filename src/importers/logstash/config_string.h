// The escapes of quoted strings in Logstash pipeline configurations.
#pragma once

#include <string>
#include <string_view>

namespace wick {

// The value of a quoted string's raw content. With `support_escapes` off the
// content comes back unchanged; with it on, \" \' \\ \n \r \t and \0 become
// the characters they stand for, and a backslash before anything else (or at
// the very end) is kept as written.
std::string unescape_config_string(std::string_view content, bool support_escapes);

}  // namespace wick
