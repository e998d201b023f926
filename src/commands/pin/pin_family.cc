/*
 * Declares the `pin` subcommands, reads a parsed command line into a PinCommand and carries it out
 * against the pins endpoint. The record travels from read_pin_command to run_pin_command inside a
 * std::any, and the variant's alternative then selects the run_one overload. Checks that need no
 * server come before the first request, so a refused `create` changes nothing.
 */
#include "commands/pin/pin_family.h"

#include <optional>
#include <string>

#include "api/api_client.h"
#include "api/path_segment.h"
#include "commands/agent/shared/agent_url_path.h"
#include "commands/agent/shared/host_agent.h"
#include "commands/framework/chosen_subcommand.h"
#include "commands/framework/command_context.h"
#include "commands/framework/listing_fetch.h"
#include "commands/framework/selector_option.h"
#include "commands/framework/written_reply.h"
#include "commands/pin/pin_render.h"
#include "core/json.h"
#include "core/selector.h"
#include "grammar/command_def.h"
#include "grammar/matches.h"
#include "grammar/reader_errors.h"
#include "grammar/value_enums.h"
#include "output/print.h"

namespace wick {
namespace {

constexpr std::string_view kPins = "/api/v1/pins";

// The accepted values are the names of AgentKind itself, which read_pin_command later parses back.
ArgDef kind_option(std::string id) {
  return ArgDef::option(std::move(id)).one_of(possible_value_names<AgentKind>()).with_value_name("KIND");
}

Result<int> run_one(const CommandContext& ctx, const PinList&) {
  WICK_TRY(fetch_and_print_reply_listing(ctx, kPins, pin_headers(), pin_row));
  return 0;
}

Result<int> run_one(const CommandContext& ctx, const PinCreate& c) {
  // Unset times are sent as null members, not left out.
  Json body{{"expires_at", string_or_null(c.until)},
            {"reason", c.reason},
            {"revision", c.revision},
            {"starts_at", string_or_null(c.from)}};
  if (c.selector && !c.agent) {
    // Checked before the selector is parsed: `--selector "(("` without a kind is reported as the
    // missing --kind.
    if (c.kinds.empty()) return Error("a selector pin needs --kind");
    WICK_ASSIGN(Selector selector, parse_selector_arg(*c.selector));
    body["selector"] = label_selector_to_json(selector);
    Json kinds = Json::array();
    // Kinds go out in the order typed, repeats included.
    for (AgentKind k : c.kinds) kinds.push_back(std::string(fmt_agent_kind(k)));
    body["agent_kinds"] = std::move(kinds);
  } else if (c.agent && !c.selector) {
    if (c.kinds.size() > 1) return Error("an agent pin takes one --kind");
    std::optional<AgentKind> kind;
    // Without --kind the optional stays empty, and resolve_host_agent has only the host name to go
    // by.
    if (!c.kinds.empty()) kind = c.kinds.front();
    // The pin needs the agent's id, not its host name, so the host is looked up first: for `web 1`
    // that is a GET of /api/v1/hosts/web%201, and an agent `a-7` found there becomes `agent_id`.
    WICK_ASSIGN(Json agent, resolve_host_agent(ctx, *c.agent, kind));
    WICK_ASSIGN(body["agent_id"], agent_id(agent, *c.agent));
  } else {
    // Reached with neither option or with both; on the command line both are already refused by
    // the conflict declared below.
    return Error("give --selector with --kind, or --agent HOST");
  }
  WICK_ASSIGN(WriteReply reply,
              ApiClient(ctx.client).call(json_request(HttpMethod::Post, kPins, body), ConfirmedWrite{}));
  WICK_TRY(render_pin_created(ctx, shown_write(ctx, reply, Json{{"revision", c.revision}})));
  return 0;
}

Result<int> run_one(const CommandContext& ctx, const PinDelete& c) {
  // Encoding keeps the id within one path segment: `a/b` becomes `a%2Fb`. The reply's content is
  // not used; the confirmation shows the id as typed.
  WICK_TRY(ApiClient(ctx.client)
               .call(ApiRequest(HttpMethod::Delete, std::string(kPins) + "/" + encode_path_segment(c.id)),
                     ConfirmedWrite{}));
  WICK_TRY(print_json_or_text(ctx, Json{{"deleted", c.id}}, "deleted pin " + c.id));
  return 0;
}

}  // namespace

void augment_pin_command(CommandDef& command) {
  command.subcommand(CommandDef("list", "Pins, including scheduled ones").with_effect(CommandEffect::RemoteRead));
  // `revision` is not marked as required here; read_pin_command reports it when absent. The kind
  // rules depend on which target is given, so run_one checks them.
  command.subcommand(CommandDef("create", "Pin agents to a revision")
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

// The std::any must hold a PinCommand, not the bare PinList, PinCreate or PinDelete:
// run_pin_command casts to the variant, and std::any_cast throws on any other type.
Result<std::any> read_pin_command(const Matches& matches) {
  WICK_ASSIGN(ChosenSubcommand sub, chosen_subcommand(matches));
  const Matches& m = *sub.matches;
  if (sub.name == "list") return std::any(PinCommand(PinList{}));
  if (sub.name == "create") {
    PinCreate c;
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
    return std::any(PinCommand(std::move(c)));
  }
  if (sub.name == "delete") {
    auto id = m.get_one("id");
    if (!id) return missing_value("id");
    return std::any(PinCommand(PinDelete{*id}));
  }
  return unrecognized_subcommand(sub.name);
}

// A new alternative of PinCommand needs its own run_one overload, or this visit does not compile.
Result<int> run_pin_command(const CommandContext& ctx, const std::any& args) {
  return std::visit([&](const auto& c) { return run_one(ctx, c); }, std::any_cast<const PinCommand&>(args));
}

}  // namespace wick
