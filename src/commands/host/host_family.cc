#include "commands/host/host_family.h"

#include "commands/chosen_subcommand.h"
#include "commands/host/host_command.h"
#include "grammar/command_def.h"
#include "grammar/matches.h"
#include "grammar/reader_errors.h"

namespace wick {
namespace {

ArgDef host_arg() { return ArgDef::positional("host").with_value_name("HOST"); }

}  // namespace

void augment_hosts_args(CommandDef& command) {
  command.with_effect(CommandEffect::RemoteRead);
  command
      .arg(ArgDef::option("selector")
               .with_value_name("SELECTOR")
               .with_help("Selector in the short form, e.g. 'stage in (prod),!decommissioned'"))
      .arg(ArgDef::option("kind").with_value_name("KIND").with_help("Host kind (server, client, pod)"))
      .arg(ArgDef::option("sort")
               .with_value_name("SORT")
               .allow_leading_hyphen()
               .with_help("Order: name, kind, owner or last_seen_at; a leading '-' descends"));
}

Result<std::any> hosts_args_from_matches(const Matches& m) {
  return std::any(HostsArgs{m.get_one("selector"), m.get_one("kind"), m.get_one("sort")});
}

Result<int> run_hosts(const CommandContext& ctx, const std::any& args) {
  return run_hosts_command(ctx, std::any_cast<const HostsArgs&>(args));
}

void augment_host_commands(CommandDef& command) {
  command.subcommand(CommandDef("show", "Labels by source, agents, matching layers")
                         .with_effect(CommandEffect::RemoteRead)
                         .arg(host_arg()));
  command.subcommand(CommandDef("label", "Set (KEY=VALUE) or remove (KEY-) manual labels")
                         .with_effect(CommandEffect::RemoteWrite)
                         .arg(host_arg())
                         .arg(ArgDef::positional("labels").with_value_name("LABELS").repeated()));
  command.subcommand(CommandDef("forget", "Forget the host and revoke its agents' credentials")
                         .with_effect(CommandEffect::RemoteWrite)
                         .arg(host_arg()));
  // Clearing the owner of every matching host is never a default: one of
  // --team and --none must be given.
  command.subcommand(
      CommandDef("owner", "Set or clear the owner team of the hosts a selector matches (an admin's assignment)")
          .with_effect(CommandEffect::RemoteWrite)
          .arg(ArgDef::option("selector").with_value_name("SELECTOR").make_required())
          .arg(ArgDef::option("team")
                   .with_value_name("TEAM")
                   .make_required_unless("none")
                   .conflicts_with_arg("none")
                   .with_help("Team slug"))
          .arg(ArgDef::flag("none").with_help("Clear the owner")));
}

Result<std::any> host_command_from_matches(const Matches& m) {
  const std::string* name = m.subcommand_name();
  if (!name) return missing_subcommand();
  const Matches& sub = *m.subcommand_matches();
  if (*name == "owner") {
    WICK_ASSIGN(std::string selector, required_value(sub, "selector"));
    WICK_ASSIGN(bool none, read_flag(sub, "none"));
    return std::any(HostCommand(HostOwner{std::move(selector), sub.get_one("team"), none}));
  }
  WICK_ASSIGN(std::string host, required_value(sub, "host"));
  if (*name == "show") return std::any(HostCommand(HostShow{std::move(host)}));
  if (*name == "forget") return std::any(HostCommand(HostForget{std::move(host)}));
  if (*name == "label") {
    std::vector<std::string> labels = sub.get_many("labels");
    if (labels.empty()) return missing_value("labels");
    return std::any(HostCommand(HostLabel{std::move(host), std::move(labels)}));
  }
  return unrecognized_subcommand(*name);
}

Result<int> run_host(const CommandContext& ctx, const std::any& command) {
  return run_host_command(ctx, std::any_cast<const HostCommand&>(command));
}

}  // namespace wick
