/*
 * Implements the validate, render, explain and impact commands, which ask the server what the
 * local overlay would do. Each has three steps: one function declares the arguments, one reads the
 * matches into a typed struct held in std::any, and one runs the request. The run step casts back
 * to that same struct, builds the body with preview_overlay, adds its own members, posts it and
 * renders the reply. The struct stored and the struct cast to must stay the same type, or
 * std::any_cast throws. Validate and render can end with status 3, while explain and impact return
 * 0 once their reply is rendered.
 */
#include "commands/preview/preview_family.h"

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "api/api_client.h"
#include "api/diagnostic.h"
#include "commands/chosen_subcommand.h"
#include "commands/preview/preview_render.h"
#include "commands/preview/preview_request.h"
#include "core/json.h"
#include "core/text.h"
#include "grammar/command_def.h"
#include "grammar/matches.h"
#include "grammar/reader_errors.h"
#include "grammar/value_enums.h"
#include "output/command_context.h"
#include "output/diagnostic_list.h"
#include "output/diagnostic_text.h"
#include "output/print.h"
#include "workcopy/spec_paths.h"
#include "workcopy/open_working_copy.h"
#include "workcopy/working_copy.h"

namespace wick {
namespace {

// The accepted names come from AgentKind itself, the same enum optional_kind parses into, so a new
// kind needs no change here.
ArgDef kind_option() {
  return ArgDef::option("kind").one_of(possible_value_names<AgentKind>()).with_value_name("KIND");
}

// An absent option is a success with an empty value, which leaves the choice of agent to
// resolve_preview_agent. Text that names no kind is an error, not an empty value.
Result<std::optional<AgentKind>> optional_kind(const Matches& m) {
  auto text = m.get_one("kind");
  if (!text) return std::optional<AgentKind>();
  auto kind = parse_value<AgentKind>(*text);
  if (!kind) return missing_value("kind");
  return std::optional<AgentKind>(*kind);
}

// The spec paths PATHS name, each of which must exist below the root.
Result<std::set<std::string>> validate_filter(const CommandContext& ctx, const ValidateArgs& args) {
  WICK_ASSIGN(std::optional<OpenedWorkingCopy> opened, open_working_copy_if_any(ctx, WorkingCopyAccess::Read));
  // Without a working copy there is nothing to resolve paths against, so naming any is an error;
  // naming none is fine and gives an empty filter.
  if (!opened) {
    if (!args.paths.empty()) return Error("paths need a working copy");
    return std::set<std::string>();
  }
  // Points into the opened copy, which has to stay alive until the checks below are done.
  const WorkingCopy* wc = &opened->wc;
  std::vector<std::string> texts;
  texts.reserve(args.paths.size());
  for (const auto& p : args.paths) texts.push_back(p.string());
  WICK_ASSIGN(std::set<std::string> filter, spec_paths_of_arguments(*wc, ctx.cwd, texts));
  for (const std::string& path : filter) {
    std::error_code ec;
    // The error_code form does not throw on a file system error; it returns false, so a path that
    // cannot be examined is reported as not existing.
    if (!std::filesystem::exists(wc->root / std::filesystem::path(path), ec)) {
      return Error(path + " does not exist in the working copy");
    }
  }
  return filter;
}

}  // namespace

void augment_validate_command(CommandDef& command) {
  command.with_effect(CommandEffect::RemoteRead);
  command.arg(ArgDef::positional("paths")
                  .with_value_name("PATHS")
                  .make_required(false)
                  .repeated()
                  .with_help("Only report diagnostics of these files"));
}

Result<std::any> read_validate_command(const Matches& matches) {
  ValidateArgs args;
  for (const std::string& p : matches.get_many("paths")) args.paths.emplace_back(p);
  return std::any(std::move(args));
}

Result<int> run_validate_command(const CommandContext& ctx, const std::any& args) {
  const auto& a = std::any_cast<const ValidateArgs&>(args);
  WICK_ASSIGN(Json body, preview_overlay(ctx, false));
  // Done before the request so that a mistyped path fails without asking the server to validate.
  WICK_ASSIGN(std::set<std::string> filter, validate_filter(ctx, a));
  body["levels"] = Json::array({"syntax", "spec", "schema"});
  ApiClient api(ctx.client);
  WICK_ASSIGN(Json reply, api.post_json("/api/v1/preview/validate", body));
  const Json& ok = member_or_null(reply, "ok");
  // Only a boolean true passes; a reply whose "ok" is absent or of another type counts as not
  // valid.
  const bool valid = ok.is_boolean() && ok.get<bool>();
  // The filter is not part of the request and goes only to the rendering. The status comes from
  // the whole reply, so with paths naming a.toml, a problem in b.toml alone still gives 3.
  WICK_TRY(render_validation(ctx, reply, filter, valid));
  return valid ? 0 : 3;
}

void augment_render_command(CommandDef& command) {
  command.with_effect(CommandEffect::RemoteRead);
  command.arg(ArgDef::positional("host").with_value_name("HOST").make_required())
      .arg(kind_option().with_help("Agent kind (default: the host's only agent)"))
      .arg(ArgDef::option("version").with_value_name("VERSION").with_help("Render for a hypothetical agent of this version"))
      .arg(ArgDef::flag("base").with_help("Preview the base alone, without the overlay"));
}

Result<std::any> read_render_command(const Matches& matches) {
  RenderArgs a;
  WICK_ASSIGN(a.host, required_value(matches, "host"));
  WICK_ASSIGN(a.kind, optional_kind(matches));
  a.version = matches.get_one("version");
  WICK_ASSIGN(a.base, read_flag(matches, "base"));
  return std::any(std::move(a));
}

Result<int> run_render_command(const CommandContext& ctx, const std::any& args) {
  const auto& a = std::any_cast<const RenderArgs&>(args);
  WICK_ASSIGN(Json body, preview_overlay(ctx, a.base));
  // The version may be hypothetical and is passed on as typed; without one the optional stays
  // empty.
  WICK_ASSIGN(body["target"], resolve_preview_agent(ctx, a.host, a.kind, a.version));
  ApiClient api(ctx.client);
  WICK_ASSIGN(Json reply, api.post_json("/api/v1/preview/render", body));
  const std::vector<Diagnostic> diagnostics = parse_diagnostics(member_or_null(reply, "diagnostics"));
  bool has_error = false;
  for (const Diagnostic& d : diagnostics) has_error = has_error || d.severity == Severity::Error;
  // Takes both an error diagnostic and no artifact hash to give 3. An error beside a hash gives 0,
  // and so do warnings alone without a hash.
  const int status = has_error && member_or_null(reply, "artifact_hash").is_null() ? 3 : 0;
  if (ctx.json) {
    // The reply is printed whole, so the diagnostics are not repeated on stderr in this mode.
    WICK_TRY(print_json(ctx, reply));
    return status;
  }
  const Json& content = member_or_null(reply, "content");
  // Content that is absent or not a string prints as empty text. The diagnostics go to stderr to
  // keep them apart from the rendered configuration.
  WICK_TRY(print_text(ctx, content.is_string() ? content.get_ref<const std::string&>() : std::string()));
  for (const Diagnostic& d : diagnostics) print_stderr_line(ctx, format_diagnostic(d));
  return status;
}

void augment_explain_command(CommandDef& command) {
  command.with_effect(CommandEffect::RemoteRead);
  command.arg(ArgDef::positional("host").with_value_name("HOST").make_required())
      .arg(ArgDef::positional("key")
               .with_value_name("KEY")
               .make_required()
               .with_help("Instance key, optionally with an option path: inputs.cpu.options.percpu"))
      .arg(kind_option())
      .arg(ArgDef::flag("base").with_help("Explain the base alone, without the overlay"));
}

Result<std::any> read_explain_command(const Matches& matches) {
  ExplainArgs a;
  WICK_ASSIGN(a.host, required_value(matches, "host"));
  WICK_ASSIGN(a.key, required_value(matches, "key"));
  WICK_ASSIGN(a.kind, optional_kind(matches));
  WICK_ASSIGN(a.base, read_flag(matches, "base"));
  return std::any(std::move(a));
}

Result<int> run_explain_command(const CommandContext& ctx, const std::any& args) {
  const auto& a = std::any_cast<const ExplainArgs&>(args);
  WICK_ASSIGN(Json body, preview_overlay(ctx, a.base));
  // Explain has no version option, so the version passed here is always empty.
  WICK_ASSIGN(body["target"], resolve_preview_agent(ctx, a.host, a.kind, std::nullopt));
  // The key is sent as typed, with any option path still attached; it is not split here.
  body["path"] = a.key;
  ApiClient api(ctx.client);
  WICK_ASSIGN(Json reply, api.post_json("/api/v1/preview/explain", body));
  WICK_TRY(render_explain(ctx, reply));
  return 0;
}

void augment_impact_command(CommandDef& command) {
  command.with_effect(CommandEffect::RemoteRead);
  // Keys can be given in one value or by repeating the option: --by owner,stage and --by owner
  // --by stage both give two keys.
  command.arg(ArgDef::option("by")
                  .with_value_name("BY")
                  .repeated()
                  .split_at(',')
                  .with_help("Group by these keys, e.g. owner,stage,version"));
}

Result<std::any> read_impact_command(const Matches& matches) {
  return std::any(ImpactArgs{matches.get_many("by")});
}

Result<int> run_impact_command(const CommandContext& ctx, const std::any& args) {
  const auto& a = std::any_cast<const ImpactArgs&>(args);
  WICK_ASSIGN(Json body, preview_overlay(ctx, false));
  // Without keys the member is left out instead of being sent empty. With owner and stage it
  // becomes "owner,stage", while the rendering below gets the keys as a list.
  if (!a.by.empty()) body["group_by"] = joined(a.by, ",");
  ApiClient api(ctx.client);
  WICK_ASSIGN(Json reply, api.post_json("/api/v1/preview/impact", body));
  WICK_TRY(render_impact(ctx, reply, a.by));
  return 0;
}

}  // namespace wick
