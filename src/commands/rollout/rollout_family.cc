/*
 * Defines the rollout subcommands, reads a matched line into a RolloutCommand held in a std::any,
 * and runs it through the run_one overload for its record. The subcommands that change a running
 * rollout share one table, which feeds the grammar, the reader and the request path. Writes print
 * a confirmation from the server's reply, filled in with values known from the command line. The
 * wait command polls until the state is final and turns that state into the exit code.
 */
#include "commands/rollout/rollout_family.h"

#include <charconv>
#include <cstdint>
#include <optional>
#include <string>

#include "api/api_client.h"
#include "api/path_with_query.h"
#include "api/resource_paths.h"
#include "commands/framework/chosen_subcommand.h"
#include "commands/framework/command_context.h"
#include "commands/framework/listing_fetch.h"
#include "commands/framework/wait_operation.h"
#include "commands/framework/written_reply.h"
#include "commands/rollout/rollout_render.h"
#include "commands/spec/shared/revision_download.h"
#include "core/json.h"
#include "grammar/command_def.h"
#include "grammar/matches.h"
#include "grammar/reader_errors.h"
#include "grammar/value_enums.h"

namespace wick {
namespace {

constexpr std::string_view kRollouts = "/api/v1/rollouts";

// The six actions that post to a rollout, by subcommand name (also the
// last segment of the action's path), with their about texts.
struct RolloutActionDef {
  const char* name;
  const char* about;
};
// A row added here gets its subcommand, its reading and its POST path without further code, so the
// name must be the one the server uses in the path.
constexpr RolloutActionDef kActions[] = {
    {"pause", "Pause a rollout"},
    {"resume", "Resume a paused or halted rollout"},
    {"advance", "Advance to the next stage"},
    {"abort", "Abort a rollout"},
    {"approve", "Approve the next stage of a rollout whose policy asks for an approval"},
    {"start-stage", "Start the next stage now, outside its windows (--reason required)"},
};

// Gives the same error for a missing kind and for one that doesn't parse. The grammar limits the
// argument to the names of AgentKind, so both are a second line of defence.
Result<AgentKind> kind_value(const Matches& m, std::string_view id) {
  auto text = m.get_one(id);
  if (!text) return missing_value(id);
  auto kind = parse_value<AgentKind>(*text);
  if (!kind) return missing_value(id);
  return *kind;
}

// Decides when a wait ends. A halted rollout counts as final here although it can be resumed, so a
// wait doesn't sit through a halt.
bool rollout_is_final(const Json& rollout) {
  const Json& state = member_or_null(rollout, "state");
  return is_text(state, "completed") || is_text(state, "halted") || is_text(state, "aborted");
}

Result<int> run_one(const CommandContext& ctx, const RolloutList& c) {
  WICK_TRY(fetch_and_print_listing(ctx, path_with_query(kRollouts, {{"state", c.state}}), rollout_row_headers(),
                                   rollout_row));
  return 0;
}

Result<int> run_one(const CommandContext& ctx, const RolloutShow& c) {
  WICK_ASSIGN(Json reply, ApiClient(ctx.client).call(get_request(rollout_path(c.ro)), ObjectRead{}));
  WICK_TRY(render_rollout(ctx, reply));
  return 0;
}

// Starts a rollout to the revision given, or to the latest one, which costs a request of its own
// before the POST. If that request fails, nothing is started.
Result<int> run_one(const CommandContext& ctx, const RolloutStart& c) {
  ApiClient api(ctx.client);
  std::int64_t to = 0;
  // Tests whether the option was given, not its value, so --to 0 is sent as 0.
  if (c.to) {
    to = *c.to;
  } else {
    WICK_ASSIGN(to, latest_revision(api));
  }
  const Json body{
      {"agent_kind", std::string(fmt_agent_kind(c.kind))}, {"policy", string_or_null(c.policy)}, {"to_revision", to}};
  WICK_ASSIGN(WriteReply reply,
              ApiClient(ctx.client).call(json_request(HttpMethod::Post, kRollouts, body), ConfirmedWrite{}));
  WICK_TRY(render_rollout_started(
      ctx, shown_write(ctx, reply, Json{{"agent_kind", body["agent_kind"]}, {"to_revision", to}})));
  return 0;
}

// The number of a rollout named on the command line as "12" or "RO-12",
// for a confirmation whose reply does not give it; null for any other name.
Json rollout_number(std::string_view ro) {
  // Only this exact prefix is taken off, so "ro-12" gives null.
  if (ro.substr(0, 3) == "RO-") ro.remove_prefix(3);
  std::int64_t number = 0;
  // Stops at the first character that is no digit and reports a number too large for 64 bits
  // through ec.
  const auto [end, ec] = std::from_chars(ro.data(), ro.data() + ro.size(), number);
  // The whole name must be the number: "12a" stops early and gives null, and so does "-5", which
  // from_chars would accept. The test for an empty name comes first, because front() may not be
  // called on one.
  if (ro.empty() || ec != std::errc() || end != ro.data() + ro.size() || ro.front() == '-') return nullptr;
  return number;
}

// The action's name is the last path segment, so pausing posts to the rollout's path plus
// "/pause". The reason is sent as null when not given.
Result<int> run_one(const CommandContext& ctx, const RolloutAction& c) {
  WICK_ASSIGN(WriteReply reply, ApiClient(ctx.client)
                                    .call(json_request(HttpMethod::Post, rollout_path(c.ro) + "/" + c.action,
                                                       Json{{"reason", string_or_null(c.reason)}}),
                                          ConfirmedWrite{}));
  WICK_TRY(render_rollout_state(ctx, shown_write(ctx, reply, Json{{"number", rollout_number(c.ro)}})));
  return 0;
}

// The line of the final state is printed too, before the rollout itself.
Result<int> run_one(const CommandContext& ctx, const RolloutWait& c) {
  // Declared before the lambda, which holds it by reference and calls it for each poll.
  ApiClient api(ctx.client);
  // Each poll is read for its state: one that cannot be read ends the wait.
  auto fetch = [&] { return api.call(get_request(rollout_path(c.ro)), ObjectRead{}); };
  // The first read is made outside the polling, so a rollout that can't be read fails at once.
  WICK_ASSIGN(Json first, fetch());
  WICK_ASSIGN(
      const Json rollout,
      poll_until_final(
          ctx, std::move(first),
          {.fetch = fetch, .is_final = rollout_is_final, .progress_line = rollout_progress_line, .final_line = true}));
  WICK_TRY(render_rollout(ctx, rollout));
  // Reached only with a final state: completed gives 0, halted and aborted give 3.
  return is_text(member_or_null(rollout, "state"), "completed") ? 0 : 3;
}

}  // namespace

void augment_rollout_command(CommandDef& command) {
  command.subcommand(CommandDef("list", "Rollouts")
                         .with_effect(CommandEffect::RemoteRead)
                         .arg(ArgDef::option("state").with_value_name("STATE")));
  command.subcommand(CommandDef("show", "Stages with agents and guardrail values")
                         .with_effect(CommandEffect::RemoteRead)
                         .arg(ArgDef::positional("ro").with_value_name("RO").make_required()));
  // The kind is checked against the names of AgentKind, and --to against the 64-bit range that
  // get_i64 reads later.
  command.subcommand(CommandDef("start", "Start a rollout (default: to the latest revision)")
                         .with_effect(CommandEffect::RemoteWrite)
                         .arg(ArgDef::positional("kind")
                                  .one_of(possible_value_names<AgentKind>())
                                  .with_value_name("KIND")
                                  .make_required())
                         .arg(ArgDef::option("to").with_value_name("TO").integer(IntegerRange::i64()))
                         .arg(ArgDef::option("policy").with_value_name("POLICY")));
  // Every action gets the same arguments, which lets the reader treat them all alike.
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

// Goes through the subcommands in groups by their arguments: first the two without a rollout, then
// show and wait, then the actions from the table.
Result<std::any> read_rollout_command(const Matches& matches) {
  WICK_ASSIGN(ChosenSubcommand sub, chosen_subcommand(matches));
  const Matches& m = *sub.matches;
  if (sub.name == "list") return std::any(RolloutCommand(RolloutList{m.get_one("state")}));
  if (sub.name == "start") {
    WICK_ASSIGN(AgentKind kind, kind_value(m, "kind"));
    return std::any(RolloutCommand(RolloutStart{kind, m.get_i64("to"), m.get_one("policy")}));
  }
  // Asked for only from here on, since list and start declare no such argument.
  auto ro = m.get_one("ro");
  if (sub.name == "show" || sub.name == "wait") {
    // The grammar marks the argument as required; the test keeps *ro defined even so.
    if (!ro) return missing_value("ro");
    if (sub.name == "show") return std::any(RolloutCommand(RolloutShow{*ro}));
    return std::any(RolloutCommand(RolloutWait{*ro}));
  }
  for (const RolloutActionDef& a : kActions) {
    if (sub.name != a.name) continue;
    if (!ro) return missing_value("ro");
    // a.name points into the static table, so it outlives the matches.
    return std::any(RolloutCommand(RolloutAction{a.name, *ro, m.get_one("reason")}));
  }
  return unrecognized_subcommand(sub.name);
}

Result<int> run_rollout_command(const CommandContext& ctx, const std::any& args) {
  // The cast needs exactly the type that read_rollout_command stored and throws for any other.
  // Each alternative of the variant must have a run_one overload to compile.
  return std::visit([&](const auto& c) { return run_one(ctx, c); }, std::any_cast<const RolloutCommand&>(args));
}

}  // namespace wick
