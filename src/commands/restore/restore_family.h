// `restore`: the content of files at a revision, written over the working
// copy's files.
#pragma once

#include <any>
#include <cstdint>
#include <string>
#include <vector>

#include "core/error.h"

namespace wick {

struct CommandDef;
class Matches;
struct CommandContext;

struct RestoreArgs {
  std::int64_t revision = 0;
  std::vector<std::string> paths;
};

void augment_restore_command(CommandDef& command);
// A RestoreArgs record.
Result<std::any> read_restore_command(const Matches& matches);
Result<int> run_restore_command(const CommandContext& ctx, const std::any& args);

}  // namespace wick
