// What `telegraf-parse` prints: its text in table mode, and the summary of
// parsed metrics that both modes print.
#pragma once

#include <string>
#include <vector>

#include "core/json_fwd.h"

namespace wick {

struct SampleResult;
struct TelegrafParseResponse;

// Metric count, tag and field keys in byte order, the fields seen with more
// than one value type, and the number of samples with an error.
Json summarize_parsed_metrics(const std::vector<SampleResult>& results);

// `telegraf-parse`: each sample's block, then the summary lines.
std::string telegraf_parse_text(const TelegrafParseResponse& response, const Json& summary);

}  // namespace wick
