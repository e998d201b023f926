/*
 * Defines, reads and runs the assistant commands that list or replace the LLM providers. The
 * grammar is declared first, the matches are then turned into an AssistantCommand held in a
 * std::any, and running it visits the variant to reach the run_one overload for the chosen
 * command. Subcommand names must agree between the declaration and the reader.
 */
#include "commands/assistant/assistant_family.h"

#include <span>
#include <string>

#include "api/api_client.h"
#include "api/http_message.h"
#include "commands/framework/arg_files.h"
#include "commands/framework/chosen_subcommand.h"
#include "commands/framework/command_context.h"
#include "commands/framework/command_file.h"
#include "commands/framework/listing_fetch.h"
#include "commands/framework/written_reply.h"
#include "core/json.h"
#include "grammar/command_def.h"
#include "grammar/matches.h"
#include "grammar/reader_errors.h"
#include "output/print.h"
#include "output/render_frame.h"
#include "output/table.h"

namespace wick {
namespace {

constexpr std::string_view kProviders = "/api/v1/assistant/providers";

Result<int> run_one(const CommandContext& ctx, const AssistantProvidersGet&) {
  WICK_TRY(fetch_and_print_reply_listing(ctx, kProviders, provider_columns()));
  return 0;
}

// Replaces the whole list, guarded by the entity tag of a GET made just
// before, so that a change in between is refused (412) rather than lost.
Result<int> run_one(const CommandContext& ctx, const AssistantProvidersSet& c) {
  // The file is read and parsed before any request, so a bad file fails with the server untouched.
  WICK_ASSIGN(Json body, read_json_file(command_file_path(ctx, c.file).string()));
  // A bare array is accepted as shorthand: [{"name": "x"}] is sent as {"items": [{"name": "x"}]}.
  // Any other value goes out as it stands.
  if (body.is_array()) body = Json{{"items", std::move(body)}};
  ApiClient api(ctx.client);
  WICK_ASSIGN(ApiResponse current, api.send_checked(ApiRequest(HttpMethod::Get, std::string(kProviders))));
  ApiRequest put = with_json_body(ApiRequest(HttpMethod::Put, std::string(kProviders)), body);
  // The tag goes back exactly as received; when the GET reply has none, the PUT carries no
  // condition.
  if (auto etag = find_header(current.headers, "etag")) put.headers.emplace_back("if-match", *etag);
  // The count is read from the reply; one without items (no body, a text)
  // set the list all the same.
  WICK_ASSIGN(const WriteReply reply, ApiClient(ctx.client).call(std::move(put), ConfirmedWrite{}));
  const Json& items = member_or_null(reply.members(), "items");
  // The count is what the server reports, not what the file held, so a reply without an items
  // array prints "set 0 provider(s)".
  const std::size_t count = items.is_array() ? items.size() : 0;
  // A text in reply sends nothing to show: JSON mode says the list is set.
  return print_done(ctx, reply.sent_json(), "set " + std::to_string(count) + " provider(s)");
}

}  // namespace

void augment_assistant_command(CommandDef& command) {
  CommandDef providers("providers", "LLM providers");
  providers.require_subcommand();
  providers.subcommand(CommandDef("get", "The providers").with_effect(CommandEffect::RemoteRead));
  providers.subcommand(CommandDef("set", "Replace the provider list from a JSON file ({\"items\": [...]})")
                           .with_effect(CommandEffect::RemoteWrite)
                           .arg(ArgDef::positional("file").path()));
  command.subcommand(std::move(providers));
}

Result<std::any> read_assistant_command(const Matches& matches) {
  WICK_ASSIGN(ChosenSubcommand group, chosen_subcommand(matches));
  // A name added to the grammar must be handled here as well, or it is refused as unrecognized.
  if (group.name != "providers") return unrecognized_subcommand(group.name);
  WICK_ASSIGN(ChosenSubcommand sub, chosen_subcommand(*group.matches));
  // The explicit AssistantCommand matters: a std::any holding a bare AssistantProvidersGet would
  // make the any_cast in run_assistant_command throw.
  if (sub.name == "get") return std::any(AssistantCommand(AssistantProvidersGet{}));
  if (sub.name != "set") return unrecognized_subcommand(sub.name);
  WICK_ASSIGN(std::string file, required_value(*sub.matches, "file"));
  return std::any(AssistantCommand(AssistantProvidersSet{std::move(file)}));
}

Result<int> run_assistant_command(const CommandContext& ctx, const std::any& args) {
  // A new alternative of the variant needs its own run_one overload, or this visit does not
  // compile.
  return std::visit([&](const auto& c) { return run_one(ctx, c); }, std::any_cast<const AssistantCommand&>(args));
}

std::span<const Column> provider_columns() {
  // Static storage keeps the array alive after the return, as the span only refers to it.
  static constexpr Column kColumns[] = {{"NAME", "name"},           {"KIND", "kind"},       {"BASE URL", "base_url"},
                                        {"API KEY", "api_key_set"}, {"ENABLED", "enabled"}, {"MODELS", "models"}};
  return kColumns;
}

}  // namespace wick
