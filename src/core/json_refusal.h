// Why the bounded JSON reader (parse_json, core/json.h) refuses a text, in
// the JSON library's words where it has them, for messages that show the
// reader's error.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace wick {

// Why parse_json refuses `text` ("parse error at line 1, column 2: ...");
// for a text it accepts the answer is meaningless.
std::string json_refusal(std::string_view text);

// The refusal of a text that is JSON but nests deeper than kMaxJsonDepth
// ("parse error at line 1, column 128: nesting deeper than 127 levels");
// nullopt for any other text, accepted or refused for another reason.
std::optional<std::string> json_depth_refusal(std::string_view text);

}  // namespace wick
