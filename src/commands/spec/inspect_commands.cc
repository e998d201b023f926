/*
 * Answers `status`, `diff` and `log`. The first two read the base tree and the working tree,
 * reduce them to an overlay of differing files, and print that as JSON or text; finding
 * differences still returns 0. `log` instead asks the server for revisions, or for one file's
 * history. A failing step ends the command with its error.
 */
#include "commands/spec/inspect_commands.h"

#include <variant>

#include "api/api_client.h"
#include "api/path_with_query.h"
#include "checks/spec_file.h"
#include "core/json.h"
#include "core/unicode.h"
#include "output/command_context.h"
#include "output/overlay_entry.h"
#include "output/overlay_rows.h"
#include "output/overlay_stat.h"
#include "output/print.h"
#include "output/render_changesets.h"
#include "output/unified_diff.h"
#include "workcopy/diff_overlay.h"
#include "workcopy/open_working_copy.h"
#include "workcopy/overlay.h"
#include "workcopy/spec_paths.h"
#include "workcopy/spec_tree_files.h"
#include "workcopy/working_copy.h"

namespace wick {
namespace {

std::string change_letter(std::string_view kind) {
  if (kind == "added") return "A";
  if (kind == "deleted") return "D";
  // Every other kind counts as modified, so a new kind needs its own line above.
  return "M";
}

std::string base_line(const BaseInfo& base) {
  std::string line = "base r" + std::to_string(base.revision);
  if (base.change_set) {
    line += ", change set CS-" + std::to_string(base.change_set->number);
    // The state is the one stored with the base, hence the wording: it may have changed since.
    if (base.change_set->state) line += " (" + *base.change_set->state + " when last submitted)";
  }
  return line;
}

// "  ({} syntax error(s))" for a file the offline check refuses.
std::string check_note(const std::string& path, const std::optional<std::string>& content) {
  // No content means the file was deleted, which leaves nothing to check.
  if (!content) return "";
  const auto checked = load_spec_file(path, *content);
  const auto* findings = std::get_if<std::vector<Diagnostic>>(&checked);
  if (!findings) return "";
  return "  (" + std::to_string(findings->size()) + " syntax error(s))";
}

}  // namespace

Result<int> run_status(const CommandContext& ctx) {
  WICK_ASSIGN(OpenedWorkingCopy opened, open_working_copy(ctx, WorkingCopyAccess::Read));
  // `wc` refers into `opened`, which must therefore outlive every use of it.
  const WorkingCopy& wc = opened.wc;
  WICK_ASSIGN(SpecTree base, read_base_tree(wc));
  WICK_ASSIGN(SpecTree working, read_spec_tree(wc));
  // An entry holds the working content, or nothing for a deleted file; `base` is still needed to
  // tell an added file from a changed one.
  const Overlay overlay = diff_spec_trees(base, working);
  if (ctx.json) {
    // `change_set` is null when the base has none. The root goes through `lossy_utf8` because a
    // path may hold bytes that are not valid UTF-8.
    WICK_TRY(print_json(ctx, Json{{"base_revision", wc.base.revision},
                                  {"change_set", wc.base.change_set ? write_change_set_ref(*wc.base.change_set) : Json()},
                                  {"files", status_rows(overlay, base)},
                                  {"root", lossy_utf8(wc.root.string())}}));
    return 0;
  }
  std::string text = base_line(wc.base) + "\n";
  if (overlay.empty()) text += "no changes\n";
  for (const auto& [path, content] : overlay) {
    text += change_letter(file_change_kind(base, path, content)) + " " + path + check_note(path, content) + "\n";
  }
  WICK_TRY(print_text(ctx, text));
  return 0;
}

Result<int> run_diff(const CommandContext& ctx, const DiffArgs& args) {
  WICK_ASSIGN(OpenedWorkingCopy opened, open_working_copy(ctx, WorkingCopyAccess::Read));
  const WorkingCopy& wc = opened.wc;
  WICK_ASSIGN(std::set<std::string> filters, spec_paths_of_arguments(wc, ctx.cwd, args.paths));
  WICK_ASSIGN(SpecTree base, read_base_tree(wc));
  WICK_ASSIGN(SpecTree working, read_spec_tree(wc));
  const Overlay kept = diff_overlay(diff_spec_trees(base, working), filters);
  // Tested before `stat`, so JSON output wins when both are asked for.
  if (ctx.json) {
    WICK_TRY(print_json(ctx, Json{{"files", diff_file_rows(kept, base)}, {"from", wc.base.revision}}));
    return 0;
  }
  if (args.stat) {
    WICK_TRY(print_text(ctx, format_overlay_diff(base, kept)));
    return 0;
  }
  for (const auto& [path, content] : kept) {
    const EntryTexts texts = overlay_entry_texts(base, path, content);
    // Each file is printed on its own, so an error here leaves the earlier diffs already printed.
    WICK_TRY(print_text(ctx, format_file_diff(path, texts.old_text, texts.new_text)));
  }
  return 0;
}

Result<int> run_log(const CommandContext& ctx, const LogArgs& args) {
  // Finding no working copy is no error here: the log can be read from any directory.
  WICK_ASSIGN(std::optional<WorkingCopy> wc, find_working_copy(ctx.cwd));
  std::optional<std::string> filter;
  if (args.path && wc) {
    WICK_ASSIGN(filter, to_spec_path(*wc, ctx.cwd, *args.path));
  } else if (args.path) {
    // Without a working copy there is no root to resolve against, so the argument is taken as a
    // spec path already.
    filter = *args.path;
  }
  const std::string limit = std::to_string(args.limit);
  // For `layers/a.toml` and a limit of 5 the query is `?path=layers%2Fa.toml&limit=5`; without a
  // filter it is `?limit=5`.
  const std::string request = filter ? path_with_query("/api/v1/spec/history", {{"path", *filter}, {"limit", limit}})
                                     : path_with_query("/api/v1/spec/revisions", {{"limit", limit}});
  WICK_ASSIGN(Json reply, ApiClient(ctx.client).get_json(request));
  WICK_TRY(render_spec_log(ctx, reply, filter));
  return 0;
}

}  // namespace wick
