/*
 * Derives an argument's names from its id and looks up a command's direct subcommands and
 * arguments by exact name.
 */
#include "grammar/command_def.h"

#include <algorithm>

#include "core/text.h"

namespace wick {
namespace {

std::string dashed(std::string text) {
  std::replace(text.begin(), text.end(), '_', '-');
  return text;
}

}  // namespace

ArgDef ArgDef::option(std::string id) {
  ArgDef a;
  a.long_name = dashed(id);
  // Both names are read from the id before it is moved: `ca_cert` gives `ca-cert` and `CA_CERT`.
  a.value_name = ascii_upper(id);
  a.id = std::move(id);
  return a;
}

ArgDef ArgDef::flag(std::string id) {
  ArgDef a = option(std::move(id));
  a.action = ArgAction::kSetTrue;
  a.value_name.clear();
  return a;
}

ArgDef ArgDef::positional(std::string id) {
  ArgDef a;
  a.value_name = ascii_upper(id);
  a.id = std::move(id);
  a.required = true;
  return a;
}

// The pointer leads into `subcommands`, so adding to that vector can invalidate it.
const CommandDef* CommandDef::find_subcommand(std::string_view wanted) const {
  for (const CommandDef& c : subcommands) {
    if (c.name == wanted) return &c;
  }
  return nullptr;
}

const ArgDef* CommandDef::find_arg(std::string_view id) const {
  for (const ArgDef& a : args) {
    if (a.id == id) return &a;
  }
  return nullptr;
}

}  // namespace wick
