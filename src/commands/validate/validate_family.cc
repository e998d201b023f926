/*
 * Posts the working copy's overlay and three check levels to the preview endpoint, prints the
 * reply and turns its verdict into an exit status. PATHS stay local: they choose which diagnostics
 * are printed and are not part of the request body. The overlay is read first and PATHS are
 * checked second, and a failure in either ends the command before anything is sent.
 */
#include "commands/validate/validate_family.h"

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "api/api_client.h"
#include "commands/framework/command_context.h"
#include "commands/framework/working_copy_access.h"
#include "commands/validate/shared/preview_request.h"
#include "commands/validate/validate_render.h"
#include "core/json.h"
#include "grammar/command_def.h"
#include "grammar/matches.h"
#include "workcopy/spec_paths.h"
#include "workcopy/working_copy.h"

namespace wick {
namespace {

// The spec paths PATHS name, each of which must exist below the root.
Result<std::set<std::string>> validate_filter(const CommandContext& ctx, const ValidateArgs& args) {
  WICK_ASSIGN(std::optional<OpenedWorkingCopy> opened, open_working_copy_if_any(ctx, WorkingCopyAccess::Read));
  if (!opened) {
    if (!args.paths.empty()) return Error("paths need a working copy");
    // An empty set means no filter: format_validation then shows the diagnostics of every file.
    return std::set<std::string>();
  }
  const WorkingCopy* wc = &opened->wc;
  std::vector<std::string> texts;
  texts.reserve(args.paths.size());
  for (const auto& p : args.paths) texts.push_back(p.string());
  // The set folds spellings of one file, so `layers/a.toml` and `./layers/a.toml` give one entry.
  WICK_ASSIGN(std::set<std::string> filter, spec_paths_of_arguments(*wc, ctx.cwd, texts));
  for (const std::string& path : filter) {
    std::error_code ec;
    // The error_code overload does not throw; a path whose status cannot be read gives false and
    // is reported as missing.
    if (!std::filesystem::exists(wc->root / std::filesystem::path(path), ec)) {
      return Error(path + " does not exist in the working copy");
    }
  }
  return filter;
}

}  // namespace

void augment_validate_command(CommandDef& command) {
  command.with_effect(CommandEffect::RemoteRead);
  command.arg(ArgDef::positional("paths").with_value_name("PATHS").make_required(false).repeated().with_help(
      "Only report diagnostics of these files"));
}

Result<std::any> read_validate_command(const Matches& matches) {
  ValidateArgs args;
  for (const std::string& p : matches.get_many("paths")) args.paths.emplace_back(p);
  return std::any(std::move(args));
}

Result<int> run_validate_command(const CommandContext& ctx, const std::any& args) {
  // The std::any must hold the record made by read_validate_command; another type makes the cast
  // throw.
  const auto& a = std::any_cast<const ValidateArgs&>(args);
  WICK_ASSIGN(Json body, preview_overlay(ctx, false));
  WICK_ASSIGN(std::set<std::string> filter, validate_filter(ctx, a));
  body["levels"] = Json::array({"syntax", "spec", "schema"});
  ApiClient api(ctx.client);
  WICK_ASSIGN(Json reply, api.call(json_request(HttpMethod::Post, "/api/v1/preview/validate", body), ObjectRead{}));
  const Json& ok = member_or_null(reply, "ok");
  // Only a boolean true passes. A reply without `ok`, or with the text "true", is a failed check.
  const bool valid = ok.is_boolean() && ok.get<bool>();
  WICK_TRY(render_validation(ctx, reply, filter, valid));
  // 3 sets a failed check apart from an error, which ends with status 1.
  return valid ? 0 : 3;
}

}  // namespace wick
