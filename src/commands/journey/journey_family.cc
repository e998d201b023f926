#include "commands/journey/journey_family.h"

#include <variant>

#include "api/api_client.h"
#include "api/path_with_query.h"
#include "commands/journey/explore_command.h"
#include "commands/journey/import_chrome.h"
#include "commands/journey/journey_grammar.h"
#include "commands/journey/render_journeys.h"
#include "commands/journey/run_detail.h"
#include "commands/journey/text_member.h"
#include "core/json.h"
#include "output/command_context.h"

namespace wick {
namespace {

std::string journey_path(const std::string& name) { return "/api/v1/journeys/" + encode_path_segment(name); }

bool passed(const Json& item) {
  const std::string* result = text_member(item, "result");
  return result && *result == "passed";
}

Result<int> run_one(const CommandContext& ctx, const JourneyList& c) {
  WICK_ASSIGN(Json reply, ApiClient(ctx.client).list_all(path_with_query("/api/v1/journeys", {{"status", c.status}})));
  WICK_TRY(render_journeys(ctx, reply));
  return 0;
}

Result<int> run_one(const CommandContext& ctx, const JourneyShow& c) {
  WICK_ASSIGN(Json reply, ApiClient(ctx.client).get_json(journey_path(c.name)));
  WICK_TRY(render_journey(ctx, reply));
  return 0;
}

Result<int> run_one(const CommandContext& ctx, const JourneyRun& c) {
  Json body = Json::object();
  if (c.runner) body["runner"] = *c.runner;
  WICK_ASSIGN(Json reply, ApiClient(ctx.client).post_json(journey_path(c.name) + "/runs", body));
  WICK_TRY(render_journey_run_results(ctx, reply));
  const Json& items = member_or_null(reply, "items");
  return all_results_passed(items.is_array() ? &items : nullptr) ? 0 : 3;
}

Result<int> run_one(const CommandContext& ctx, const JourneyRuns& c) {
  WICK_ASSIGN(Json reply, ApiClient(ctx.client).list_all(journey_path(c.name) + "/runs"));
  if (!c.all && (reply.is_object() || reply.is_null())) reply["items"] = retain_not_passed(member_or_null(reply, "items"));
  WICK_TRY(render_journey_runs(ctx, reply));
  return 0;
}

Result<int> run_one(const CommandContext& ctx, const JourneyRunShow& c) { return run_journey_run_show(ctx, c); }
Result<int> run_one(const CommandContext& ctx, const JourneyTry& c) { return run_journey_try(ctx, c); }
Result<int> run_one(const CommandContext& ctx, const JourneyExplore& c) { return run_explore_command(ctx, c.command); }
Result<int> run_one(const CommandContext& ctx, const JourneyImportChrome& c) {
  return run_journey_import_chrome(ctx, c);
}

}  // namespace

bool all_results_passed(const Json* items) {
  if (!items) return false;
  for (const Json& item : *items) {
    if (!passed(item)) return false;
  }
  return true;
}

Json retain_not_passed(const Json& items) {
  Json kept = Json::array();
  if (!items.is_array()) return kept;
  for (const Json& item : items) {
    if (!passed(item)) kept.push_back(item);
  }
  return kept;
}

void augment_journey(CommandDef& command) { augment_journey_commands(command); }

Result<std::any> read_journey(const Matches& matches) {
  WICK_ASSIGN(JourneyCommand command, journey_command_from_matches(matches));
  return std::any(std::move(command));
}

Result<int> run_journey(const CommandContext& ctx, const std::any& args) {
  return run_journey_command(ctx, std::any_cast<const JourneyCommand&>(args));
}

Result<int> run_journey_command(const CommandContext& ctx, const JourneyCommand& command) {
  return std::visit([&](const auto& c) { return run_one(ctx, c); }, command);
}

}  // namespace wick
