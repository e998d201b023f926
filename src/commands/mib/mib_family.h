// `wickctl mib`: numeric OIDs of SNMP MIB files, or Telegraf SNMP input
// options for chosen objects. Local only: no server, no working copy.
#pragma once

#include <any>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"

namespace wick {

struct CommandDef;
class Matches;
struct CommandContext;

struct MibArgs {
  std::vector<std::string> objects;
  bool telegraf = false;
  std::string instance = "inputs.snmp";
  std::vector<std::string> files;
};

void augment_mib_command(CommandDef& command);
// A MibArgs record.
Result<std::any> read_mib_command(const Matches& matches);
Result<int> run_mib_command(const CommandContext& ctx, const std::any& args);

// Called between the command's steps, with "read" once every module file is
// read and with "output" before anything is printed: tests change the files
// there.
using MibStepHook = std::function<void(std::string_view step)>;
// The command, its hook called between its steps.
Status run_mib(const CommandContext& ctx, const MibArgs& args, const MibStepHook& hook);

}  // namespace wick
