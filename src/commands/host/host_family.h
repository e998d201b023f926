// The `hosts` and `host` command families: their records and hooks.
#pragma once

#include <any>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/error.h"
#include "core/json_fwd.h"

namespace wick {

struct CommandDef;
class Matches;
struct CommandContext;

struct HostsArgs {
  std::optional<std::string> selector;
  std::optional<std::string> kind;
  std::optional<std::string> sort;
};

struct HostShow {
  std::string host;
};
struct HostLabel {
  std::string host;
  std::vector<std::string> labels;
};
struct HostForget {
  std::string host;
};
struct HostOwner {
  std::string selector;
  // Absent exactly when `none` is set; the grammar sees to it.
  std::optional<std::string> team;
  bool none = false;
};
using HostCommand = std::variant<HostShow, HostLabel, HostForget, HostOwner>;

void augment_hosts_command(CommandDef& command);
// A HostsArgs record.
Result<std::any> read_hosts_command(const Matches& matches);
Result<int> run_hosts_command(const CommandContext& ctx, const std::any& args);

void augment_host_command(CommandDef& command);
// A HostCommand record.
Result<std::any> read_host_command(const Matches& matches);
Result<int> run_host_command(const CommandContext& ctx, const std::any& command);

// The `manual_labels` object of `host label`: KEY=VALUE sets (split at the
// first "="), KEY- removes (null), a later edit of a key replaces an
// earlier one. Anything else is the usage error "expected KEY=VALUE or
// KEY-, got {quoted}". Keys and values are left to the server to judge.
Result<Json> label_edits(const std::vector<std::string>& labels);

}  // namespace wick
