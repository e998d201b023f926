/*
 * Connects the working copy commands to the command line and implements `status`, `diff` and
 * `log`. Each command has three steps: an augment function declares its arguments and effect, a
 * read function turns the parsed matches into an argument struct inside a `std::any`, and a run
 * function casts that back and does the work. The read and run steps must agree on the exact type,
 * or the cast throws. `pull` and `rules` share one variant, while `restore` and `rebase` are
 * handed on to their own functions.
 */
#include "commands/working_copy/working_copy_family.h"

#include <variant>

#include "api/api_client.h"
#include "api/path_with_query.h"
#include "checks/spec_file.h"
#include "commands/working_copy/move_commands.h"
#include "commands/working_copy/spec_pull.h"
#include "commands/working_copy/working_copy_render.h"
#include "core/json.h"
#include "core/unicode.h"
#include "grammar/command_def.h"
#include "grammar/matches.h"
#include "grammar/reader_errors.h"
#include "output/command_context.h"
#include "output/print.h"
#include "workcopy/diff_overlay.h"
#include "workcopy/open_working_copy.h"
#include "workcopy/overlay.h"
#include "workcopy/overlay_entry.h"
#include "workcopy/spec_paths.h"
#include "workcopy/spec_tree_files.h"
#include "workcopy/working_copy.h"

namespace wick {
namespace {

std::string change_letter(std::string_view kind) {
  if (kind == "added") return "A";
  if (kind == "deleted") return "D";
  // Any kind other than the two above counts as modified.
  return "M";
}

// Gives, for example, `base r12, change set CS-7 (open when last submitted)`. The state is the one
// stored in the base info, not asked from the server, which is why the wording says when it was
// true.
std::string base_line(const BaseInfo& base) {
  std::string line = "base r" + std::to_string(base.revision);
  if (base.change_set) {
    line += ", change set CS-" + std::to_string(base.change_set->number);
    if (base.change_set->state) line += " (" + *base.change_set->state + " when last submitted)";
  }
  return line;
}

// "  ({} syntax error(s))" for a file the offline check refuses.
std::string check_note(const std::string& path, const std::optional<std::string>& content) {
  // A deleted file has no content to check.
  if (!content) return "";
  const auto checked = load_spec_file(path, *content);
  // The variant holds diagnostics only when the file was refused; a file that loads gets no note.
  const auto* findings = std::get_if<std::vector<Diagnostic>>(&checked);
  if (!findings) return "";
  return "  (" + std::to_string(findings->size()) + " syntax error(s))";
}

Result<int> run_status(const CommandContext& ctx) {
  WICK_ASSIGN(OpenedWorkingCopy opened, open_working_copy(ctx, WorkingCopyAccess::Read));
  const WorkingCopy& wc = opened.wc;
  WICK_ASSIGN(SpecTree base, read_base_tree(wc));
  WICK_ASSIGN(SpecTree working, read_spec_tree(wc));
  // The overlay is worked out afresh from the two trees on each run and holds just the paths that
  // differ, with no content for a deleted one.
  const Overlay overlay = diff_spec_trees(base, working);
  if (ctx.json) {
    // The root goes through `lossy_utf8` because a file system path may hold bytes that are not
    // UTF-8, which JSON text cannot carry.
    WICK_TRY(print_json(ctx, Json{{"base_revision", wc.base.revision},
                                  {"change_set", wc.base.change_set ? write_change_set_ref(*wc.base.change_set) : Json()},
                                  {"files", status_rows(overlay, base)},
                                  {"root", lossy_utf8(wc.root.string())}}));
    return 0;
  }
  std::string text = base_line(wc.base) + "\n";
  if (overlay.empty()) text += "no changes\n";
  for (const auto& [path, content] : overlay) {
    // One line per path, such as `M a.toml  (2 syntax error(s))`, where the note is empty for a
    // file that loads.
    text += change_letter(file_change_kind(base, path, content)) + " " + path + check_note(path, content) + "\n";
  }
  WICK_TRY(print_text(ctx, text));
  return 0;
}

// Each file's diff is made as soon as its pair of files is compared, so
// that neither tree is ever held whole; the summary of --stat keeps only its
// lines and the edits it groups. Only the output is kept, and it is printed
// once every file was read: a file that cannot be read prints its error
// alone, never part of a diff or of a JSON document.
Result<int> run_diff(const CommandContext& ctx, const DiffArgs& args) {
  WICK_ASSIGN(OpenedWorkingCopy opened, open_working_copy(ctx, WorkingCopyAccess::Read));
  const WorkingCopy& wc = opened.wc;
  WICK_ASSIGN(std::set<std::string> filters, spec_paths_of_arguments(wc, ctx.cwd, args.paths));
  // A deleted file is compared with an empty text, so its whole content shows as removed.
  const auto new_text = [](const DiffEntry& entry) { return entry.new_text.value_or(std::string_view()); };
  std::string out;
  // Tested before `--stat`, so in JSON mode that flag makes no difference.
  if (ctx.json) {
    DiffJsonText json;
    WICK_TRY(for_each_diff_entry(wc, filters, [&](const DiffEntry& entry) -> Status {
      out += json.row(file_change_kind(entry.in_base, entry.new_text.has_value()), entry.path,
                      format_file_diff(entry.path, entry.old_text, new_text(entry)));
      return {};
    }));
    // Closes the document with the base revision, so it has to follow the last row.
    out += json.end(wc.base.revision);
  } else if (args.stat) {
    OverlayDiffSummary summary;
    WICK_TRY(for_each_diff_entry(wc, filters, [&](const DiffEntry& entry) -> Status {
      // Deletion is passed on its own, because a deleted file and an emptied one both give an
      // empty new text.
      summary.add(entry.path, entry.old_text, new_text(entry), !entry.new_text, entry.in_base);
      return {};
    }));
    // The summary is asked for its text only after the last entry, as edits are grouped across
    // what was added.
    out = summary.text();
  } else {
    WICK_TRY(for_each_diff_entry(wc, filters, [&](const DiffEntry& entry) -> Status {
      out += format_file_diff(entry.path, entry.old_text, new_text(entry));
      return {};
    }));
  }
  // The JSON form was built as text too, so one print serves all three forms.
  WICK_TRY(print_text(ctx, out));
  return 0;
}

Result<int> run_log(const CommandContext& ctx, const LogArgs& args) {
  // The log also works outside a working copy, so having none is not an error here.
  WICK_ASSIGN(std::optional<OpenedWorkingCopy> opened, open_working_copy_if_any(ctx, WorkingCopyAccess::Read));
  std::optional<std::string> filter;
  if (args.path && opened) {
    // Inside a working copy the argument is resolved from the current directory to a spec path.
    WICK_ASSIGN(filter, to_spec_path(opened->wc, ctx.cwd, *args.path));
  } else if (args.path) {
    // With no working copy there is no root to resolve against, so the path goes to the server as
    // typed.
    filter = *args.path;
  }
  const std::string limit = std::to_string(args.limit);
  // One file has its own history request; without a path, the revisions of the whole spec are
  // listed. The limit applies to both.
  const std::string request = filter ? path_with_query("/api/v1/spec/history", {{"path", *filter}, {"limit", limit}})
                                     : path_with_query("/api/v1/spec/revisions", {{"limit", limit}});
  WICK_ASSIGN(Json reply, ApiClient(ctx.client).get_json(request));
  WICK_TRY(render_spec_log(ctx, reply, filter));
  return 0;
}

}  // namespace

void augment_spec_command(CommandDef& command) {
  command.require_subcommand();
  command.subcommand(
      CommandDef("pull", "Write the spec tree of a revision into a directory (default: latest revision)")
          .with_effect(CommandEffect::RemoteRead)
          .arg(ArgDef::positional("dir")
                   .make_required(false)
                   .path()
                   .with_help("Directory (default: the current directory)"))
          .arg(ArgDef::option("revision").integer(IntegerRange::i64()).with_help("Revision (default: the latest)")));
  command.subcommand(
      CommandDef("rules", "Print the generated Prometheus rules, including earlier template alert versions")
          .with_effect(CommandEffect::RemoteRead));
}

Result<std::any> read_spec_command(const Matches& matches) {
  const std::string* sub = matches.subcommand_name();
  // This check comes first because the name is dereferenced below.
  if (!sub) return missing_subcommand();
  if (*sub == "rules") return std::any(SpecCommand(SpecRules{}));
  // After `rules` is handled, whatever is not `pull` is refused, so the rest may read the
  // arguments of `pull`.
  if (*sub != "pull") return unrecognized_subcommand(*sub);
  const Matches& m = *matches.subcommand_matches();
  SpecPull args;
  // Without an argument the directory stays unset instead of being filled in here, and the
  // revision below is passed on the same way.
  if (auto dir = m.get_one("dir")) args.dir = std::filesystem::path(*dir);
  args.revision = m.get_i64("revision");
  return std::any(SpecCommand(std::move(args)));
}

Result<int> run_spec_command(const CommandContext& ctx, const std::any& args) {
  const auto& command = std::any_cast<const SpecCommand&>(args);
  if (const auto* pull = std::get_if<SpecPull>(&command)) return run_spec_pull(ctx, *pull);
  // Everything that is not a `SpecPull` ends here, so a further alternative in `SpecCommand` needs
  // its own branch above.
  return run_spec_rules(ctx);
}

void augment_status_command(CommandDef& command) { command.with_effect(CommandEffect::LocalRead); }

// There are no arguments to carry, so the value is empty, and the run function must not cast it.
Result<std::any> read_status_command(const Matches&) { return std::any(); }

Result<int> run_status_command(const CommandContext& ctx, const std::any&) { return run_status(ctx); }

void augment_diff_command(CommandDef& command) {
  command.with_effect(CommandEffect::LocalRead);
  command
      .arg(ArgDef::positional("paths")
               .make_required(false)
               .repeated()
               .with_help("Limit the diff to these files or directories"))
      .arg(ArgDef::flag("stat").with_help("Summary per file; repeated replacements are grouped"));
}

Result<std::any> read_diff_command(const Matches& matches) {
  DiffArgs args;
  args.paths = matches.get_many("paths");
  // Reading the flag can fail, and the failure is returned as the error of the command line.
  WICK_ASSIGN(args.stat, read_flag(matches, "stat"));
  return std::any(std::move(args));
}

Result<int> run_diff_command(const CommandContext& ctx, const std::any& args) {
  // The cast is to a reference, so the paths are not copied.
  return run_diff(ctx, std::any_cast<const DiffArgs&>(args));
}

void augment_log_command(CommandDef& command) {
  command.with_effect(CommandEffect::RemoteRead);
  // The default is given as text, like a typed value, and is read back as an integer in
  // `read_log_command`.
  command
      .arg(ArgDef::positional("path")
               .make_required(false)
               .with_help("A file; without it, the revisions of the whole spec"))
      .arg(ArgDef::option("limit").integer(IntegerRange::i64()).with_default("20"));
}

Result<std::any> read_log_command(const Matches& matches) {
  LogArgs args;
  args.path = matches.get_one("path");
  const std::optional<std::int64_t> limit = matches.get_i64("limit");
  // The option has a default, so a value is expected; the check still stands before the
  // dereference.
  if (!limit) return missing_value("limit");
  args.limit = *limit;
  return std::any(std::move(args));
}

Result<int> run_log_command(const CommandContext& ctx, const std::any& args) {
  return run_log(ctx, std::any_cast<const LogArgs&>(args));
}

void augment_restore_command(CommandDef& command) {
  // Marked as a local change rather than a remote read, although the content comes from the
  // server, because the command writes working files.
  command.with_effect(CommandEffect::LocalStage);
  // The paths are not marked optional as they are for `diff`, and the revision is required
  // explicitly, since an option may otherwise be left out.
  command
      .arg(ArgDef::option("revision")
               .integer(IntegerRange::i64())
               .make_required()
               .with_help("Revision to take the content from"))
      .arg(ArgDef::positional("paths").repeated().with_help("Files to restore"));
}

Result<std::any> read_restore_command(const Matches& matches) {
  RestoreArgs args;
  const std::optional<std::int64_t> revision = matches.get_i64("revision");
  if (!revision) return missing_value("revision");
  args.revision = *revision;
  args.paths = matches.get_many("paths");
  return std::any(std::move(args));
}

Result<int> run_restore_command(const CommandContext& ctx, const std::any& args) {
  return run_restore(ctx, std::any_cast<const RestoreArgs&>(args));
}

// Takes no arguments: the target is the latest revision, looked up when the command runs.
void augment_rebase_command(CommandDef& command) { command.with_effect(CommandEffect::LocalStage); }

Result<std::any> read_rebase_command(const Matches&) { return std::any(); }

Result<int> run_rebase_command(const CommandContext& ctx, const std::any&) { return run_rebase(ctx); }

}  // namespace wick
