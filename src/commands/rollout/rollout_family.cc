#include "commands/rollout/rollout_family.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "api/api_client.h"
#include "api/path_segment.h"
#include "api/path_with_query.h"
#include "api/resource_paths.h"
#include "commands/chosen_subcommand.h"
#include "commands/host_agent.h"
#include "commands/rollout/render_rollouts.h"
#include "commands/rollout/rollout_progress.h"
#include "commands/selector_option.h"
#include "commands/wait_operation.h"
#include "core/json.h"
#include "core/selector.h"
#include "grammar/command_def.h"
#include "grammar/matches.h"
#include "grammar/reader_errors.h"
#include "grammar/value_enums.h"
#include "output/command_context.h"
#include "output/print.h"
#include "workcopy/revision_archive.h"

namespace wick {
namespace {

constexpr std::string_view kRollouts = "/api/v1/rollouts";
constexpr std::string_view kPins = "/api/v1/pins";

// The six actions that post to a rollout, by subcommand name (also the
// last segment of the action's path), with their about texts.
struct RolloutActionDef {
  const char* name;
  const char* about;
};
constexpr RolloutActionDef kActions[] = {
    {"pause", "Pause a rollout"},
    {"resume", "Resume a paused or halted rollout"},
    {"advance", "Advance to the next stage"},
    {"abort", "Abort a rollout"},
    {"approve", "Approve the next stage of a rollout whose policy asks for an approval"},
    {"start-stage", "Start the next stage now, outside its windows (--reason required)"},
};

struct RolloutCommand {
  enum class Kind { List, Show, Start, Action, Wait };
  Kind kind = Kind::List;
  std::optional<std::string> state;  // list
  std::string ro;                    // show, actions, wait
  AgentKind agent_kind = AgentKind::Telegraf;
  std::optional<std::int64_t> to;
  std::optional<std::string> policy;
  std::string action;
  std::optional<std::string> reason;
};

struct PinCommand {
  enum class Kind { List, Create, Delete };
  Kind kind = Kind::List;
  std::int64_t revision = 0;
  std::optional<std::string> selector;
  std::vector<AgentKind> kinds;
  std::optional<std::string> agent;
  std::string reason;
  std::optional<std::string> from;
  std::optional<std::string> until;
  std::string id;
};

ArgDef kind_option(std::string id) {
  return ArgDef::option(std::move(id)).one_of(possible_value_names<AgentKind>()).with_value_name("KIND");
}

Result<AgentKind> kind_value(const Matches& m, std::string_view id) {
  auto text = m.get_one(id);
  if (!text) return missing_value(id);
  auto kind = parse_value<AgentKind>(*text);
  if (!kind) return missing_value(id);
  return *kind;
}

Json optional_text_json(const std::optional<std::string>& text) { return text ? Json(*text) : Json(nullptr); }

Result<int> rollout_action(const std::string& ro, const std::optional<std::string>& reason,
                           const CommandContext& ctx, std::string_view action) {
  ApiClient api(ctx.client);
  WICK_ASSIGN(Json reply, api.post_json(rollout_path(ro) + "/" + std::string(action),
                                        Json{{"reason", optional_text_json(reason)}}));
  WICK_TRY(render_rollout_state(ctx, reply));
  return 0;
}

bool rollout_is_final(const Json& rollout) {
  const Json& state = member_or_null(rollout, "state");
  return is_text(state, "completed") || is_text(state, "halted") || is_text(state, "aborted");
}

// The line of the final state is printed too, before the rollout itself.
Result<int> rollout_wait(const CommandContext& ctx, const std::string& ro) {
  ApiClient api(ctx.client);
  auto fetch = [&] { return api.get_json(rollout_path(ro)); };
  WICK_ASSIGN(Json first, fetch());
  WICK_ASSIGN(const Json rollout,
              poll_until_final(ctx, std::move(first),
                               {.fetch = fetch,
                                .is_final = rollout_is_final,
                                .progress_line = rollout_progress_line,
                                .final_line = true}));
  WICK_TRY(render_rollout(ctx, rollout));
  return is_text(member_or_null(rollout, "state"), "completed") ? 0 : 3;
}

Result<int> rollout_start(const CommandContext& ctx, const RolloutCommand& c) {
  ApiClient api(ctx.client);
  std::int64_t to = 0;
  if (c.to) {
    to = *c.to;
  } else {
    WICK_ASSIGN(to, latest_revision(api));
  }
  const Json body{{"agent_kind", std::string(fmt_agent_kind(c.agent_kind))},
                  {"policy", optional_text_json(c.policy)},
                  {"to_revision", to}};
  WICK_ASSIGN(Json reply, api.post_json(kRollouts, body));
  WICK_TRY(render_rollout_started(ctx, reply));
  return 0;
}

Result<int> pin_create(const CommandContext& ctx, const PinCommand& c) {
  Json body{{"expires_at", optional_text_json(c.until)},
            {"reason", c.reason},
            {"revision", c.revision},
            {"starts_at", optional_text_json(c.from)}};
  if (c.selector && !c.agent) {
    if (c.kinds.empty()) return Error("a selector pin needs --kind");
    WICK_ASSIGN(Selector selector, parse_selector_arg(*c.selector));
    body["selector"] = label_selector_to_json(selector);
    Json kinds = Json::array();
    for (AgentKind k : c.kinds) kinds.push_back(std::string(fmt_agent_kind(k)));
    body["agent_kinds"] = std::move(kinds);
  } else if (c.agent && !c.selector) {
    if (c.kinds.size() > 1) return Error("an agent pin takes one --kind");
    std::optional<AgentKind> kind;
    if (!c.kinds.empty()) kind = c.kinds.front();
    WICK_ASSIGN(Json agent, resolve_host_agent(ctx, *c.agent, kind));
    body["agent_id"] = member_or_null(agent, "id");
  } else {
    return Error("give --selector with --kind, or --agent HOST");
  }
  ApiClient api(ctx.client);
  WICK_ASSIGN(Json reply, api.post_json(kPins, body));
  WICK_TRY(render_pin_created(ctx, reply));
  return 0;
}

}  // namespace

void augment_rollout_command(CommandDef& command) {
  command.subcommand(CommandDef("list", "Rollouts")
                         .with_effect(CommandEffect::RemoteRead)
                         .arg(ArgDef::option("state").with_value_name("STATE")));
  command.subcommand(CommandDef("show", "Stages with agents and guardrail values")
                         .with_effect(CommandEffect::RemoteRead)
                         .arg(ArgDef::positional("ro").with_value_name("RO").make_required()));
  command.subcommand(CommandDef("start", "Start a rollout (default: to the latest revision)")
                         .with_effect(CommandEffect::RemoteWrite)
                         .arg(ArgDef::positional("kind")
                                  .one_of(possible_value_names<AgentKind>())
                                  .with_value_name("KIND")
                                  .make_required())
                         .arg(ArgDef::option("to").with_value_name("TO").integer(IntegerRange::i64()))
                         .arg(ArgDef::option("policy").with_value_name("POLICY")));
  for (const RolloutActionDef& a : kActions) {
    command.subcommand(CommandDef(a.name, a.about)
                           .with_effect(CommandEffect::RemoteWrite)
                           .arg(ArgDef::positional("ro").with_value_name("RO").make_required())
                           .arg(ArgDef::option("reason").with_value_name("REASON")));
  }
  command.subcommand(CommandDef("wait", "Wait until the rollout completes (exit 0), halts or is aborted (exit 3)")
                         .with_effect(CommandEffect::RemoteRead)
                         .arg(ArgDef::positional("ro").with_value_name("RO").make_required()));
}

Result<std::any> read_rollout_command(const Matches& matches) {
  WICK_ASSIGN(ChosenSubcommand sub, chosen_subcommand(matches));
  const Matches& m = *sub.matches;
  RolloutCommand c;
  if (sub.name == "list") {
    c.state = m.get_one("state");
    return std::any(c);
  }
  if (sub.name == "start") {
    c.kind = RolloutCommand::Kind::Start;
    WICK_ASSIGN(c.agent_kind, kind_value(m, "kind"));
    c.to = m.get_i64("to");
    c.policy = m.get_one("policy");
    return std::any(c);
  }
  auto ro = m.get_one("ro");
  if (sub.name == "show" || sub.name == "wait") {
    if (!ro) return missing_value("ro");
    c.kind = sub.name == "show" ? RolloutCommand::Kind::Show : RolloutCommand::Kind::Wait;
    c.ro = *ro;
    return std::any(c);
  }
  for (const RolloutActionDef& a : kActions) {
    if (sub.name != a.name) continue;
    if (!ro) return missing_value("ro");
    c.kind = RolloutCommand::Kind::Action;
    c.ro = *ro;
    c.action = a.name;
    c.reason = m.get_one("reason");
    return std::any(c);
  }
  return unrecognized_subcommand(sub.name);
}

Result<int> run_rollout_command(const CommandContext& ctx, const std::any& args) {
  const auto& c = std::any_cast<const RolloutCommand&>(args);
  ApiClient api(ctx.client);
  switch (c.kind) {
    case RolloutCommand::Kind::List: {
      WICK_ASSIGN(Json reply, api.list_all(path_with_query(kRollouts, {{"state", c.state}})));
      WICK_TRY(render_rollouts(ctx, reply));
      return 0;
    }
    case RolloutCommand::Kind::Show: {
      WICK_ASSIGN(Json reply, api.get_json(rollout_path(c.ro)));
      WICK_TRY(render_rollout(ctx, reply));
      return 0;
    }
    case RolloutCommand::Kind::Start:
      return rollout_start(ctx, c);
    case RolloutCommand::Kind::Action:
      return rollout_action(c.ro, c.reason, ctx, c.action);
    case RolloutCommand::Kind::Wait:
      return rollout_wait(ctx, c.ro);
  }
  return 0;
}

void augment_pin_command(CommandDef& command) {
  command.subcommand(CommandDef("list", "Pins, including scheduled ones").with_effect(CommandEffect::RemoteRead));
  command.subcommand(
      CommandDef("create", "Pin agents to a revision")
          .with_effect(CommandEffect::RemoteWrite)
          .arg(ArgDef::option("revision").with_value_name("REVISION").integer(IntegerRange::i64()))
          .arg(ArgDef::option("selector").with_value_name("SELECTOR").conflicts_with_arg("agent"))
          .arg(kind_option("kind").repeated())
          .arg(ArgDef::option("agent").with_value_name("AGENT").with_help("Pin one agent (host name)"))
          .arg(ArgDef::option("reason").with_value_name("REASON").make_required())
          .arg(ArgDef::option("from").with_value_name("FROM").with_help("Start time (RFC 3339)"))
          .arg(ArgDef::option("until").with_value_name("UNTIL").with_help("End time (RFC 3339)")));
  command.subcommand(CommandDef("delete", "Remove a pin; its agents follow the release again")
                         .with_effect(CommandEffect::RemoteWrite)
                         .arg(ArgDef::positional("id").with_value_name("ID").make_required()));
}

Result<std::any> read_pin_command(const Matches& matches) {
  WICK_ASSIGN(ChosenSubcommand sub, chosen_subcommand(matches));
  const Matches& m = *sub.matches;
  PinCommand c;
  if (sub.name == "list") return std::any(c);
  if (sub.name == "create") {
    c.kind = PinCommand::Kind::Create;
    const std::optional<std::int64_t> revision = m.get_i64("revision");
    if (!revision) return missing_value("revision");
    c.revision = *revision;
    c.selector = m.get_one("selector");
    for (const std::string& k : m.get_many("kind")) {
      auto kind = parse_value<AgentKind>(k);
      if (!kind) return missing_value("kind");
      c.kinds.push_back(*kind);
    }
    c.agent = m.get_one("agent");
    auto reason = m.get_one("reason");
    if (!reason) return missing_value("reason");
    c.reason = *reason;
    c.from = m.get_one("from");
    c.until = m.get_one("until");
    return std::any(c);
  }
  if (sub.name == "delete") {
    c.kind = PinCommand::Kind::Delete;
    auto id = m.get_one("id");
    if (!id) return missing_value("id");
    c.id = *id;
    return std::any(c);
  }
  return unrecognized_subcommand(sub.name);
}

Result<int> run_pin_command(const CommandContext& ctx, const std::any& args) {
  const auto& c = std::any_cast<const PinCommand&>(args);
  ApiClient api(ctx.client);
  switch (c.kind) {
    case PinCommand::Kind::List: {
      WICK_ASSIGN(Json reply, api.get_json(kPins));
      WICK_TRY(render_pins(ctx, reply));
      return 0;
    }
    case PinCommand::Kind::Create:
      return pin_create(ctx, c);
    case PinCommand::Kind::Delete: {
      WICK_TRY(api.delete_json(std::string(kPins) + "/" + encode_path_segment(c.id)));
      WICK_TRY(print_json_or_text(ctx, Json{{"deleted", c.id}}, "deleted pin " + c.id));
      return 0;
    }
  }
  return 0;
}

void augment_releases_command(CommandDef& command) { command.with_effect(CommandEffect::RemoteRead); }

Result<std::any> read_releases_command(const Matches&) { return std::any(); }

Result<int> run_releases_command(const CommandContext& ctx, const std::any&) {
  ApiClient api(ctx.client);
  WICK_ASSIGN(Json reply, api.get_json("/api/v1/releases"));
  WICK_TRY(render_releases(ctx, reply));
  return 0;
}

}  // namespace wick
