/*
 * Implements the explain command: declares its arguments, reads them into an ExplainArgs, then
 * posts a preview request and prints the provenance in the reply. The arguments travel from reader
 * to runner inside a std::any, so both must agree on the exact type.
 */
#include "commands/explain/explain_family.h"

#include <optional>
#include <string>

#include "api/api_client.h"
#include "commands/explain/explain_entry.h"
#include "commands/explain/explain_text.h"
#include "commands/framework/chosen_subcommand.h"
#include "commands/framework/command_context.h"
#include "commands/validate/shared/preview_request.h"
#include "core/json.h"
#include "grammar/command_def.h"
#include "grammar/matches.h"
#include "grammar/reader_errors.h"
#include "output/render_frame.h"

namespace wick {

void augment_explain_command(CommandDef& command) {
  command.with_effect(CommandEffect::RemoteRead);
  command.arg(ArgDef::positional("host").with_value_name("HOST").make_required())
      .arg(ArgDef::positional("key").with_value_name("KEY").make_required().with_help(
          "Instance key, optionally with an option path: inputs.cpu.options.percpu"))
      .arg(preview_kind_option())
      .arg(ArgDef::flag("base").with_help("Explain the base alone, without the overlay"));
}

Result<std::any> read_explain_command(const Matches& matches) {
  ExplainArgs a;
  WICK_ASSIGN(a.host, required_value(matches, "host"));
  WICK_ASSIGN(a.key, required_value(matches, "key"));
  WICK_ASSIGN(a.kind, read_preview_kind(matches));
  WICK_ASSIGN(a.base, read_flag(matches, "base"));
  return std::any(std::move(a));
}

Result<int> run_explain_command(const CommandContext& ctx, const std::any& args) {
  // Throws std::bad_any_cast unless the any holds an ExplainArgs, as stored by
  // read_explain_command.
  const auto& a = std::any_cast<const ExplainArgs&>(args);
  // The overlay comes first because it creates the body into which the target and path are then
  // written.
  WICK_ASSIGN(Json body, preview_overlay(ctx, a.base));
  WICK_ASSIGN(body["target"], resolve_preview_agent(ctx, a.host, a.kind, std::nullopt));
  body["path"] = a.key;
  WICK_ASSIGN(
      Json reply,
      ApiClient(ctx.client).call(json_request(HttpMethod::Post, "/api/v1/preview/explain", body), ObjectRead{}));
  // Passed as a lambda, the text is built only if render_reply calls it.
  WICK_TRY(
      render_reply(ctx, reply, [&] { return render_explain_text(read_explain_entries(reply, read_explain_step)); }));
  return 0;
}

}  // namespace wick
