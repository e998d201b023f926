/*
 * Runs `hosts` and the `host` subcommands from typed records. run_host_command picks the run_one
 * overload for the record it holds, which builds a request, sends it through ApiClient and hands
 * the reply to a renderer. A failing step ends the command with its error, so the order of steps
 * decides what was already sent.
 */
#include "commands/host/host_command.h"

#include "api/api_client.h"
#include "api/path_with_query.h"
#include "api/usage_error.h"
#include "commands/render_fleet.h"
#include "commands/selector_option.h"
#include "core/json.h"
#include "core/unicode.h"
#include "output/command_context.h"
#include "output/print.h"

namespace wick {
namespace {

std::string host_path(std::string_view host) { return "/api/v1/hosts/" + encode_path_segment(host); }

Result<int> run_one(const CommandContext& ctx, const HostShow& c) {
  const ApiClient api(ctx.client);
  // The host is read first, so an unknown one fails before the files are asked for.
  WICK_ASSIGN(Json host, api.get_json(host_path(c.host)));
  WICK_ASSIGN(Json files,
              api.get_json(path_with_query("/api/v1/spec/revisions/latest/files", {{"matches_host", c.host}})));
  if (ctx.json) {
    WICK_TRY(print_json(ctx, Json{{"files", std::move(files)}, {"host", std::move(host)}}));
  } else {
    WICK_TRY(render_host(ctx, host, files));
  }
  return 0;
}

Result<int> run_one(const CommandContext& ctx, const HostLabel& c) {
  // The edits are built in full before the request, so one bad label means that nothing is sent.
  WICK_ASSIGN(Json edits, label_edits(c.labels));
  WICK_ASSIGN(Json reply, ApiClient(ctx.client).patch_json(host_path(c.host), Json{{"manual_labels", std::move(edits)}}));
  WICK_TRY(render_host_labels(ctx, reply));
  return 0;
}

Result<int> run_one(const CommandContext& ctx, const HostForget& c) {
  WICK_TRY(ApiClient(ctx.client).delete_json(host_path(c.host)));
  WICK_TRY(print_ok_message(ctx, "forgot host " + c.host));
  return 0;
}

Result<int> run_one(const CommandContext& ctx, const HostOwner& c) {
  // A null owner clears it; `none` wins even if a team is given.
  const Json owner = c.none || !c.team ? Json(nullptr) : Json(*c.team);
  WICK_ASSIGN(Json reply, ApiClient(ctx.client).post_json("/api/v1/hosts/owner",
                                                          Json{{"owner", owner}, {"selector", c.selector}}));
  WICK_TRY(render_owner_change(ctx, reply));
  return 0;
}

}  // namespace

Result<Json> label_edits(const std::vector<std::string>& labels) {
  Json edits = Json::object();
  for (const std::string& text : labels) {
    // The "=" is tested before the trailing hyphen, so "k=v-" sets k to "v-" and removes nothing.
    if (const std::size_t eq = text.find('='); eq != std::string::npos) {
      edits[text.substr(0, eq)] = text.substr(eq + 1);
    } else if (text.ends_with('-')) {
      edits[text.substr(0, text.size() - 1)] = nullptr;
    } else {
      return usage_error("expected KEY=VALUE or KEY-, got " + quoted(text));
    }
  }
  return edits;
}

Result<int> run_hosts_command(const CommandContext& ctx, const HostsArgs& args) {
  // Checked before the request, so a malformed selector is reported without asking the server.
  WICK_ASSIGN(std::optional<std::string> selector, checked_selector(args.selector));
  const std::string path =
      path_with_query("/api/v1/hosts", {{"selector", selector}, {"kind", args.kind}, {"sort", args.sort}});
  WICK_ASSIGN(Json hosts, ApiClient(ctx.client).list_all(path));
  WICK_TRY(render_hosts(ctx, hosts));
  return 0;
}

Result<int> run_host_command(const CommandContext& ctx, const HostCommand& command) {
  // Adding a record type to the variant without a run_one overload for it fails to compile.
  return std::visit([&](const auto& c) { return run_one(ctx, c); }, command);
}

}  // namespace wick
