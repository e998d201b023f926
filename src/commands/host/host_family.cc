/*
 * Defines the grammar of `hosts` and `host`, turns parsed arguments into records and runs them.
 * For each family the augment hook declares arguments, the read hook packs them into a record
 * inside a std::any, and the run hook casts that back, so the type stored by the one must be the
 * type cast by the other. Argument names link the first two hooks as plain strings and must be
 * changed together. Running sends requests through ApiClient and renders only after the replies a
 * subcommand needs have arrived, except that `hosts` prints as it reads.
 */
#include "commands/host/host_family.h"

#include "api/api_client.h"
#include "api/path_with_query.h"
#include "commands/framework/chosen_subcommand.h"
#include "commands/framework/command_context.h"
#include "commands/framework/listing_fetch.h"
#include "commands/framework/selector_option.h"
#include "commands/framework/written_reply.h"
#include "commands/host/host_render.h"
#include "core/json.h"
#include "core/shown_text.h"
#include "grammar/command_def.h"
#include "grammar/matches.h"
#include "grammar/reader_errors.h"
#include "grammar/usage_error.h"
#include "output/print.h"

namespace wick {
namespace {

// Shared by show, label and forget; read_host_command looks the value up under this same name.
ArgDef host_arg() { return ArgDef::positional("host").with_value_name("HOST"); }

// Encoding keeps the name in one path segment: "web 1/x" becomes "web%201%2Fx" and its slash does
// not start a new one.
std::string host_path(std::string_view host) { return "/api/v1/hosts/" + encode_path_segment(host); }

Result<int> run_one(const CommandContext& ctx, const HostShow& c) {
  // Goes first, so that an unknown host ends the command after a single request.
  WICK_ASSIGN(Json host, ApiClient(ctx.client).call(get_request(host_path(c.host)), ObjectRead{}));
  // Asks by the name as typed, not by the name in the host's reply. As a query value, "web 1/x"
  // reads "web+1%2Fx", unlike its form in the path.
  WICK_ASSIGN(Json files,
              ApiClient(ctx.client)
                  .call(get_request(path_with_query("/api/v1/spec/revisions/latest/files", {{"matches_host", c.host}})),
                        ListingRead{}));
  // Printing waits for both replies, so a failing file list leaves standard output empty.
  if (ctx.json) {
    WICK_TRY(print_json(ctx, Json{{"files", std::move(files)}, {"host", std::move(host)}}));
  } else {
    WICK_TRY(render_host(ctx, host, files));
  }
  return 0;
}

Result<int> run_one(const CommandContext& ctx, const HostLabel& c) {
  // Comes before the request: with "env=prod" followed by a bad "prod", not even the valid edit is
  // sent.
  WICK_ASSIGN(Json edits, label_edits(c.labels));
  WICK_ASSIGN(WriteReply reply,
              ApiClient(ctx.client)
                  .call(json_request(HttpMethod::Patch, host_path(c.host), Json{{"manual_labels", std::move(edits)}}),
                        ConfirmedWrite{}));
  // The typed host stands in for a name the reply leaves out, so a reply with only labels
  // {"a":"b"} still prints "web-1: a=b".
  WICK_TRY(render_host_labels(ctx, shown_write(ctx, reply, Json{{"name", c.host}})));
  return 0;
}

Result<int> run_one(const CommandContext& ctx, const HostForget& c) {
  // The reply is not used beyond its success, so a 204 without a body is fine.
  WICK_TRY(
      ApiClient(ctx.client).call(ApiRequest(HttpMethod::Delete, std::string(host_path(c.host))), ConfirmedWrite{}));
  WICK_TRY(print_ok_message(ctx, "forgot host " + c.host));
  return 0;
}

Result<int> run_one(const CommandContext& ctx, const HostOwner& c) {
  // The owner member is sent even when clearing, as an explicit null.
  const Json owner = c.none || !c.team ? Json(nullptr) : Json(*c.team);
  WICK_ASSIGN(WriteReply reply, ApiClient(ctx.client)
                                    .call(json_request(HttpMethod::Post, "/api/v1/hosts/owner",
                                                       Json{{"owner", owner}, {"selector", c.selector}}),
                                          ConfirmedWrite{}));
  // Nothing from the command line is filled in, as the hosts that changed are known only from the
  // reply.
  WICK_TRY(render_owner_change(ctx, shown_write(ctx, reply)));
  return 0;
}

}  // namespace

void augment_hosts_command(CommandDef& command) {
  command.with_effect(CommandEffect::RemoteRead);
  command
      .arg(ArgDef::option("selector")
               .with_value_name("SELECTOR")
               .with_help("Selector in the short form, e.g. 'stage in (prod),!decommissioned'"))
      .arg(ArgDef::option("kind").with_value_name("KIND").with_help("Host kind (server, client, pod)"))
      .arg(ArgDef::option("sort").with_value_name("SORT").allow_leading_hyphen().with_help(
          "Order: name, kind, owner or last_seen_at; a leading '-' descends"));
}

Result<std::any> read_hosts_command(const Matches& m) {
  // The values fill the record by position. All three fields have the same type, so a swapped pair
  // would still compile.
  return std::any(HostsArgs{m.get_one("selector"), m.get_one("kind"), m.get_one("sort")});
}

void augment_host_command(CommandDef& command) {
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

Result<std::any> read_host_command(const Matches& m) {
  const std::string* name = m.subcommand_name();
  if (!name) return missing_subcommand();
  const Matches& sub = *m.subcommand_matches();
  // Handled before the others because it declares no HOST, and the lookup of "host" below would
  // fail for it.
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
    // An empty list would otherwise turn into a request with no edits.
    if (labels.empty()) return missing_value("labels");
    return std::any(HostCommand(HostLabel{std::move(host), std::move(labels)}));
  }
  // Reached for a name that no branch above knows; a subcommand added to the grammar needs its
  // branch here too.
  return unrecognized_subcommand(*name);
}

Result<Json> label_edits(const std::vector<std::string>& labels) {
  Json edits = Json::object();
  for (const std::string& text : labels) {
    // Tested before the trailing hyphen: "k=v-" sets k to "v-". "x=" sets an empty text, which is
    // not a removal.
    if (const std::size_t eq = text.find('='); eq != std::string::npos) {
      edits[text.substr(0, eq)] = text.substr(eq + 1);
    } else if (text.ends_with('-')) {
      // Drops just the last hyphen, so "team--" removes the key "team-". A lone "-" gives an empty
      // key, which is passed on.
      edits[text.substr(0, text.size() - 1)] = nullptr;
    } else {
      return usage_error("expected KEY=VALUE or KEY-, got " + shown_quoted(text));
    }
  }
  return edits;
}

Result<int> run_hosts_command(const CommandContext& ctx, const std::any& args) {
  // The cast throws std::bad_any_cast if the record is not the type that read_hosts_command
  // stores.
  const auto& hosts = std::any_cast<const HostsArgs&>(args);
  // A malformed selector stops here, before a request. `host owner` sends its selector on without
  // this check.
  WICK_ASSIGN(std::optional<std::string> selector, checked_selector(hosts.selector));
  // The query keeps the order written here, whatever the order on the command line, and leaves out
  // options not given: "--sort -name --kind 'a b'" gives "kind=a+b&sort=-name".
  const std::string path =
      path_with_query("/api/v1/hosts", {{"selector", selector}, {"kind", hosts.kind}, {"sort", hosts.sort}});
  WICK_TRY(fetch_and_print_listing(ctx, path, host_columns()));
  return 0;
}

Result<int> run_host_command(const CommandContext& ctx, const std::any& command) {
  return std::visit([&](const auto& c) { return run_one(ctx, c); }, std::any_cast<const HostCommand&>(command));
}

}  // namespace wick
