#include "commands/journey/import_chrome.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "commands/framework/arg_files.h"
#include "commands/framework/command_context.h"
#include "commands/framework/kept_save_warning.h"
#include "commands/framework/selector_option.h"
#include "commands/framework/working_copy_access.h"
#include "commands/import/shared/import_targets.h"
#include "commands/import/shared/import_update.h"
#include "core/json.h"
#include "core/selector.h"
#include "journey/chrome_import.h"
#include "output/print.h"
#include "output/terminal_text.h"
#include "workcopy/file_system.h"
#include "workcopy/kept_save.h"
#include "workcopy/open_working_copy.h"
#include "workcopy/replaced_file.h"
#include "workcopy/spec_tree_files.h"
#include "workcopy/working_copy.h"

namespace wick {
namespace {

// The selector's object form, when there is one.
std::optional<Json> selector_option_json(const std::optional<Selector>& selector) {
  if (!selector) return std::nullopt;
  return label_selector_to_json(*selector);
}

// The owner given, or the placeholder "unowned".
std::string owner_or_unowned(const std::optional<std::string>& owner) { return owner.value_or("unowned"); }

// The owner warning first when no owner was given, then the import's own
// warnings, then one per literal typed value.
std::vector<std::string> import_chrome_warnings(const ChromeImport& import, bool owner_given) {
  std::vector<std::string> warnings;
  if (!owner_given) warnings.push_back("metadata.owner is " + owner_or_unowned(std::nullopt) + ": set the owning team");
  warnings.insert(warnings.end(), import.warnings.begin(), import.warnings.end());
  for (const TypedValue& typed : import.typed_values) {
    warnings.push_back("line " + std::to_string(typed.line) + ": typed value (" + std::to_string(typed.length) +
                       " characters) for " + typed.selector + " is a literal in the spec");
  }
  return warnings;
}

Result<ChromeImportOptions> import_options(const JourneyImportChrome& command) {
  ChromeImportOptions options;
  options.name = command.name;
  options.owner = owner_or_unowned(command.owner);
  options.interval = command.interval;
  if (command.selector) {
    WICK_ASSIGN(Selector selector, parse_selector_arg(*command.selector));
    options.selector = selector_option_json(selector);
  }
  return options;
}

// Writes the journey file below the working copy's root, through its
// journal under its lock with the record of imports, or below the current
// directory outside one. Inside a working copy the file may replace what
// the base keeps or what an earlier import under the same NAME wrote, from
// whatever recording, while it holds exactly that; never changes made to
// it since. Outside one there is no base to keep anything, and the earlier
// file is replaced. Gives whether a file of other content was replaced.
Result<bool> write_journey_file(const CommandContext& ctx, const ChromeImport& import,
                                const std::filesystem::path& recording, std::filesystem::path& written) {
  WICK_ASSIGN(std::optional<OpenedWorkingCopy> opened, open_working_copy_if_any(ctx, WorkingCopyAccess::Write));
  if (!opened) {
    written = ctx.cwd / import.path;
    WICK_ASSIGN(Replacement replacement, replacement_of(ctx.cwd, {}, import.path, import.file, real_file_system()));
    WICK_TRY(write_tree_file(ctx.cwd, import.path, import.file, real_file_system()));
    return replacement == Replacement::LocalWork;
  }
  const std::filesystem::path& root = opened->wc.root;
  written = root / import.path;
  // The NAME, which the path is made of, is the journey: a new export of it
  // comes under another file name.
  const ImportRun run{
      import_source_of("chrome", recording), {{import.path, import.file, {canonical_input_path(recording)}, ""}}, true};
  WICK_ASSIGN(const ImportWritten imported, plan_and_write_import(root, run, "journey import of " + import.path,
                                                                  ctx.cwd, stderr_notes(ctx), real_file_system()));
  warn_of_kept_saves(ctx, imported.kept);
  return imported.plan.replaced.contains(import.path);
}

}  // namespace

Result<int> run_journey_import_chrome(const CommandContext& ctx, const JourneyImportChrome& command) {
  WICK_ASSIGN(std::string text, read_text_file((ctx.cwd / command.file).string()));
  std::optional<Json> recording = parse_json(text);
  if (!recording) return Error(command.file + ": " + json_refusal(text));
  WICK_ASSIGN(ChromeImportOptions options, import_options(command));
  WICK_ASSIGN(ChromeImport import, import_chrome_recording(options, *recording));
  const std::vector<std::string> warnings = import_chrome_warnings(import, command.owner.has_value());
  std::filesystem::path file;
  WICK_ASSIGN(bool replaced, write_journey_file(ctx, import, ctx.cwd / command.file, file));
  const std::string written = file.string();
  if (ctx.json) {
    Json typed = Json::array();
    for (const TypedValue& value : import.typed_values) typed.push_back(typed_value_json(value));
    WICK_TRY(print_json(ctx, Json{{"dropped_passwords", import.dropped_passwords},
                                  {"file", written},
                                  {"path", import.path},
                                  {"replaces", replaced ? Json(import.path) : Json()},
                                  {"typed_values", std::move(typed)},
                                  {"warnings", warnings}}));
    return 0;
  }
  WICK_TRY(print_line(ctx, "wrote " + written));
  if (replaced) WICK_TRY(print_line(ctx, "replaces " + import.path));
  if (import.dropped_passwords > 0) {
    WICK_TRY(print_line(
        ctx, "dropped " + std::to_string(import.dropped_passwords) + " password value(s): use secret references"));
  }
  // A warning quotes the recording (a step's type, a selector): one line
  // each, shown escaped.
  for (const std::string& warning : warnings) WICK_TRY(print_line(ctx, "warning: " + terminal_text(warning)));
  return 0;
}

}  // namespace wick
