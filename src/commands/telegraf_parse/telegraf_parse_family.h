// `telegraf-parse`: a Telegraf parser from the catalog run locally in the
// sandbox over sample files.
#pragma once

#include <any>
#include <optional>
#include <string>
#include <vector>

#include "core/error.h"

namespace wick {

struct CommandDef;
class Matches;
struct CommandContext;

// One Telegraf parser run over sample files.
struct TelegrafParseArgs {
  std::optional<std::string> version;
  std::string parser;
  std::string config;
  std::optional<std::string> metric_name;
  std::optional<std::string> time;
  std::vector<std::string> samples;
};

void augment_telegraf_parse_command(CommandDef& command);
// A TelegrafParseArgs record.
Result<std::any> read_telegraf_parse_command(const Matches& matches);
// 0, or 3 when any sample failed to parse.
Result<int> run_telegraf_parse_command(const CommandContext& ctx, const std::any& args);

}  // namespace wick
