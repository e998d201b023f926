/*
 * Reads, parses and runs the `usage` commands. Parsing turns the matches into a `UsageCommand`
 * held in a `std::any`, and running it visits that variant to reach the `run_one` overload for its
 * type. Listing makes one request and keeps the collecting agents; showing a host makes two and
 * merges both replies into one view before printing.
 */
#include "commands/usage/usage_family.h"

#include "api/api_client.h"
#include "api/path_segment.h"
#include "api/path_with_query.h"
#include "commands/agent/shared/agent_url_path.h"
#include "commands/framework/command_context.h"
#include "commands/usage/usage_render.h"
#include "core/json.h"
#include "grammar/command_def.h"
#include "grammar/matches.h"
#include "grammar/reader_errors.h"
#include "output/print.h"

namespace wick {
namespace {

// A missing level gives null at each step, so an agent without `runner` or `usage` has no error.
// Any value other than null counts, even an empty string.
bool has_collection_error(const Json& agent) {
  return !member_or_null(member_or_null(member_or_null(agent, "runner"), "usage"), "error").is_null();
}

// What `usage show` prints: {collects, health, host} from the agent record
// and its configuration reply. A `content` that is no JSON text collects
// nothing (null), without an error.
Json usage_view(const Json& agent, const Json& config) {
  Json collects = nullptr;
  if (const Json& content = member_or_null(config, "content"); content.is_string()) {
    if (std::optional<Json> document = parse_json(content.get_ref<const std::string&>())) {
      collects = member_or_null(*document, "usage");
    }
  }
  return Json{{"collects", std::move(collects)},
              {"health", member_or_null(member_or_null(agent, "runner"), "usage")},
              {"host", member_or_null(agent, "host_name")}};
}

Result<int> run_one(const CommandContext& ctx, const UsageList&) {
  // One page of the product's own agents; the kind filter is fixed. A
  // reply that cannot be read is no empty list.
  WICK_ASSIGN(Json reply,
              ApiClient(ctx.client)
                  .call(get_request(path_with_query("/api/v1/agents", {{"kind", std::string("glimmerwick-agent")}})),
                        ListingRead{}));
  // Parentheses matter here: with braces the JSON library can take a JSON value as the one element
  // of a new array.
  const Json kept(usage_items(reply));
  // Printing comes before the error check, so the full table is out even when the status becomes
  // 3.
  WICK_TRY(render_usage_hosts(ctx, kept));
  for (const Json& agent : kept) {
    if (has_collection_error(agent)) return 3;
  }
  return 0;
}

// The requests cannot be swapped: the configuration path is built from the agent record, not from
// the typed host. For "pc 1" the first path ends in "pc%201"; if the record's id is "ag/1", the
// second is "/api/v1/agents/ag%2F1/config". A record without an id ends the command before the
// second request.
Result<int> run_one(const CommandContext& ctx, const UsageShow& c) {
  const ApiClient api(ctx.client);
  WICK_ASSIGN(Json agent, api.call(get_request("/api/v1/agents/" + encode_path_segment(c.host)), ObjectRead{}));
  WICK_ASSIGN(const std::string path, agent_url_path(agent, c.host));
  WICK_ASSIGN(Json config, api.call(get_request(path + "/config"), ObjectRead{}));
  WICK_TRY(render_usage(ctx, usage_view(agent, config)));
  return 0;
}

}  // namespace

void augment_usage_command(CommandDef& command) {
  command.subcommand(CommandDef("list", "Hosts that collect software usage, with their last collection")
                         .with_effect(CommandEffect::RemoteRead));
  command.subcommand(CommandDef("show", "What a host is configured to collect, and how collection is going")
                         .with_effect(CommandEffect::RemoteRead)
                         .arg(ArgDef::positional("host").with_value_name("HOST").with_help("Host name or agent id")));
}

// The `std::any` must hold the whole `UsageCommand` variant, not a bare `UsageList` or
// `UsageShow`, because `run_usage_command` casts to the variant and `std::any_cast` throws on
// another type.
Result<std::any> read_usage_command(const Matches& m) {
  const std::string* name = m.subcommand_name();
  if (!name) return missing_subcommand();
  if (*name == "list") return std::any(UsageCommand(UsageList{}));
  if (*name == "show") {
    auto host = m.subcommand_matches()->get_one("host");
    if (!host) return missing_value("host");
    return std::any(UsageCommand(UsageShow{std::move(*host)}));
  }
  return unrecognized_subcommand(*name);
}

Result<int> run_usage_command(const CommandContext& ctx, const std::any& command) {
  return std::visit([&](const auto& c) { return run_one(ctx, c); }, std::any_cast<const UsageCommand&>(command));
}

}  // namespace wick
