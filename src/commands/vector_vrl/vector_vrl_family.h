// `vector-vrl`: a VRL program (the source of a remap transform) run locally
// in the sandbox over event files, with the catalog's module.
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

// A remap program run over event files, with optional enrichment tables.
struct VectorVrlArgs {
  std::optional<std::string> version;
  std::string program;
  std::optional<std::string> time;
  std::optional<std::string> timezone;
  std::vector<std::string> tables;
  std::vector<std::string> events;
};

void augment_vector_vrl_command(CommandDef& command);
// A VectorVrlArgs record.
Result<std::any> read_vector_vrl_command(const Matches& matches);
// 0, or 3 when the program did not compile or an event failed.
Result<int> run_vector_vrl_command(const CommandContext& ctx, const std::any& args);

}  // namespace wick
