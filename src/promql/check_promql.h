// Whether a text is a valid PromQL expression.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace wick {

// Nothing when the PromQL parser accepts `text`; otherwise its message.
std::optional<std::string> check_promql(std::string_view text);

}  // namespace wick
