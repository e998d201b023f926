// `telegraf-parse` and `vector-vrl`: the plug-in commands, which run a
// catalog module locally in the sandbox.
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

// A remap program run over event files, with optional enrichment tables.
struct VectorVrlArgs {
  std::optional<std::string> version;
  std::string program;
  std::optional<std::string> time;
  std::optional<std::string> timezone;
  std::vector<std::string> tables;
  std::vector<std::string> events;
};

void augment_telegraf_parse_command(CommandDef& command);
// A TelegrafParseArgs record.
Result<std::any> read_telegraf_parse_command(const Matches& matches);
// 0, or 3 when any sample failed to parse.
Result<int> run_telegraf_parse_command(const CommandContext& ctx, const std::any& args);

void augment_vector_vrl_command(CommandDef& command);
// A VectorVrlArgs record.
Result<std::any> read_vector_vrl_command(const Matches& matches);
// 0, or 3 when the program did not compile or an event failed.
Result<int> run_vector_vrl_command(const CommandContext& ctx, const std::any& args);

}  // namespace wick
