// The top-level commands and the parsed form of one command line.
#pragma once

#include <any>
#include <array>
#include <cstddef>
#include <string_view>

namespace wick {

// The top-level commands, in grammar order.
enum class TopCommand {
  Login, Context, Commands, Spec, Status, Diff, Log, Restore, Rebase, Validate, Render, Explain,
  Impact, Changeset, Hosts, Host, Agents, Agent, Placements, Inventory, Targets, Releases, Rollout,
  Pin, Secret, Journey, Usage, TelegrafParse, VectorVrl, Mib, Import, Catalog, User, Team,
  RoleBinding, Connection, Connector, ServiceAccount, Token, EnrollmentToken, TrustAnchor, Zone,
  Audit, Assistant, Tenant, Platform,
};

inline constexpr std::array<std::string_view, 46> kTopCommandNames = {
    "login", "context", "commands", "spec", "status", "diff", "log", "restore", "rebase",
    "validate", "render", "explain", "impact", "changeset", "hosts", "host", "agents", "agent",
    "placements", "inventory", "targets", "releases", "rollout", "pin", "secret", "journey",
    "usage", "telegraf-parse", "vector-vrl", "mib", "import", "catalog", "user", "team",
    "role-binding", "connection", "connector", "service-account", "token", "enrollment-token",
    "trust-anchor", "zone", "audit", "assistant", "tenant", "platform",
};

inline std::string_view top_command_name(TopCommand command) {
  return kTopCommandNames[static_cast<std::size_t>(command)];
}

// One parsed top-level command: which one, and the record its reader built
// (empty for the commands that take nothing). Each command family reads its
// own record type out of `args`, so that families plug in without this
// header knowing their types.
struct Commands {
  TopCommand command;
  std::any args;
};

}  // namespace wick
