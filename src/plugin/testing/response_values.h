// The plug-in commands' answers as value trees, the independent form their
// printed texts are checked against: print_json of these values is what
// vrl_response_json_text and telegraf_response_json_text write.
#pragma once

#include <string_view>

#include "core/json_fwd.h"

namespace wick {
struct TelegrafParseResponse;
struct VrlResponse;
}  // namespace wick

namespace wick::testing {

// The value a compact text stands for; null for a text that is not JSON.
Json value_of_compact(std::string_view compact);

// Every field of every record, absent values as null.
Json serialize_vrl_response(const VrlResponse& response);

// Every SampleResult member present, `error` null when there is none.
Json serialize_telegraf_parse_response(const TelegrafParseResponse& response);

}  // namespace wick::testing
