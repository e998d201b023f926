// `telegraf-parse`: one Telegraf parser run over sample files in the local
// plug-in sandbox, the module coming from the server's catalog.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/error.h"
#include "core/json_fwd.h"

namespace wick {

struct CommandContext;
struct SampleResult;
struct TelegrafParseResponse;

struct TelegrafParseArgs {
  std::optional<std::string> version;
  std::string parser;
  std::string config;
  std::optional<std::string> metric_name;
  std::optional<std::string> time;
  std::vector<std::string> samples;
};

// 0, or 3 when any sample failed to parse.
Result<int> run_telegraf_parse_command(const CommandContext& ctx, const TelegrafParseArgs& args);

// Metric count, tag and field keys in byte order, the fields seen with more
// than one value type, and the number of samples with an error.
Json summarize_parsed_metrics(const std::vector<SampleResult>& results);

// The text of an answer: each sample's block, then the summary lines.
std::string telegraf_parse_text(const TelegrafParseResponse& response, const Json& summary);

}  // namespace wick
