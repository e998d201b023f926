#include "commands/render/render_family.h"

#include <optional>
#include <string>
#include <vector>

#include "api/api_client.h"
#include "api/diagnostic_list.h"
#include "commands/framework/chosen_subcommand.h"
#include "commands/framework/command_context.h"
#include "commands/validate/shared/preview_request.h"
#include "core/diagnostic.h"
#include "core/json.h"
#include "grammar/command_def.h"
#include "grammar/matches.h"
#include "grammar/reader_errors.h"
#include "output/diagnostic_text.h"
#include "output/print.h"

namespace wick {

void augment_render_command(CommandDef& command) {
  command.with_effect(CommandEffect::RemoteRead);
  command.arg(ArgDef::positional("host").with_value_name("HOST").make_required())
      .arg(preview_kind_option().with_help("Agent kind (default: the host's only agent)"))
      .arg(ArgDef::option("version").with_value_name("VERSION").with_help(
          "Render for a hypothetical agent of this version"))
      .arg(ArgDef::flag("base").with_help("Preview the base alone, without the overlay"));
}

Result<std::any> read_render_command(const Matches& matches) {
  RenderArgs a;
  WICK_ASSIGN(a.host, required_value(matches, "host"));
  WICK_ASSIGN(a.kind, read_preview_kind(matches));
  a.version = matches.get_one("version");
  WICK_ASSIGN(a.base, read_flag(matches, "base"));
  return std::any(std::move(a));
}

Result<int> run_render_command(const CommandContext& ctx, const std::any& args) {
  const auto& a = std::any_cast<const RenderArgs&>(args);
  WICK_ASSIGN(Json body, preview_overlay(ctx, a.base));
  WICK_ASSIGN(body["target"], resolve_preview_agent(ctx, a.host, a.kind, a.version));
  ApiClient api(ctx.client);
  WICK_ASSIGN(Json reply, api.call(json_request(HttpMethod::Post, "/api/v1/preview/render", body), ObjectRead{}));
  const DiagnosticList diagnostics = parse_diagnostics(member_or_null(reply, "diagnostics"));
  // A diagnostic that does not read may have been an error: it counts as
  // one, so that a render is never reported clean on it.
  bool has_error = !diagnostics.unreadable.empty();
  for (const Diagnostic& d : diagnostics.read) has_error = has_error || d.severity == Severity::Error;
  const int status = has_error && member_or_null(reply, "artifact_hash").is_null() ? 3 : 0;
  if (ctx.json) {
    WICK_TRY(print_json(ctx, reply));
  } else {
    const Json& content = member_or_null(reply, "content");
    // The rendered file is meant to be saved: exact unless on a terminal.
    WICK_TRY(print_saved_content(ctx, content.is_string() ? content.get_ref<const std::string&>() : std::string()));
    for (const Diagnostic& d : diagnostics.read) print_stderr_line(ctx, format_diagnostic(d));
  }
  // The reply in JSON mode holds them, but not the word that they were not
  // read: in both modes that goes to standard error.
  for (const UnreadableDiagnostic& u : diagnostics.unreadable) print_stderr_line(ctx, format_unreadable_diagnostic(u));
  return status;
}

}  // namespace wick
