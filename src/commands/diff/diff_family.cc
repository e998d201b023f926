#include "commands/diff/diff_family.h"

#include <set>
#include <string>
#include <vector>

#include "commands/diff/diff_render.h"
#include "commands/framework/command_context.h"
#include "commands/framework/working_copy_access.h"
#include "commands/status/shared/kept_saves_to_show.h"
#include "grammar/command_def.h"
#include "grammar/matches.h"
#include "grammar/reader_errors.h"
#include "output/output_batches.h"
#include "output/print.h"
#include "workcopy/diff_overlay.h"
#include "workcopy/file_system.h"
#include "workcopy/kept_save_record.h"
#include "workcopy/open_working_copy.h"
#include "workcopy/overlay_entry.h"
#include "workcopy/spec_paths.h"
#include "workcopy/working_copy.h"

namespace wick {
namespace {

std::string_view new_text(const DiffEntry& entry) { return entry.new_text.value_or(std::string_view()); }

// The summary keeps only its lines and the edits it groups: printed once
// every file was read.
Status print_summary(const CommandContext& ctx, OpenedWorkingCopy& opened, const std::set<std::string>& filters) {
  OverlayDiffSummary summary;
  WICK_TRY(for_each_diff_entry(
      opened.wc, filters,
      [&](const DiffEntry& entry) -> Status {
        summary.add(entry.path, entry.old_text, new_text(entry), !entry.new_text, entry.in_base);
        return {};
      },
      real_file_system(), &opened.lock));
  return print_saved_content(ctx, summary.text());
}

// A file an update kept beside its target is no spec file, so no diff
// shows it: named on the command line, it is told for what it is. A record
// that cannot be read is warned of as status warns of it, whatever the
// diff shows: its kept files are hidden from both.
void tell_of_kept_saves(const CommandContext& ctx, const WorkingCopy& wc, const std::set<std::string>& filters) {
  for (const RecordedKeptSave& entry : kept_saves_to_show(ctx, wc.root)) {
    if (filters.contains(entry.save.kept_as)) print_stderr_line(ctx, kept_save_diff_note(entry.save));
  }
}

// Each file's diff is made as soon as its pair of files is compared and
// written at once, in batches, so that neither tree nor the whole output is
// ever held: one large pair and its own diff at most. Every file to be read
// is opened first, so that one that cannot be read prints its error alone,
// never part of a diff or of a JSON document.
Result<int> run_diff(const CommandContext& ctx, const DiffArgs& args) {
  WICK_ASSIGN(OpenedWorkingCopy opened, open_working_copy(ctx, WorkingCopyAccess::Read));
  const WorkingCopy& wc = opened.wc;
  WICK_ASSIGN(std::set<std::string> filters, spec_paths_of_arguments(wc, ctx.cwd, args.paths));
  tell_of_kept_saves(ctx, wc, filters);
  if (args.stat && !ctx.json) {
    WICK_TRY(print_summary(ctx, opened, filters));
    return 0;
  }
  OutputBatches out(ctx.stdout);
  DiffJsonText json(out);
  WICK_TRY(for_each_diff_entry(
      wc, filters,
      [&](const DiffEntry& entry) -> Status {
        const std::string unified = format_file_diff(entry.path, entry.old_text, new_text(entry));
        if (!ctx.json) {
          // The files' bytes reach a terminal escaped, as every outside
          // text does; a file or a pipe gets the patch as it is.
          std::string escaped;
          return out.add(saved_content_view(ctx, unified, escaped));
        }
        return json.row(file_change_kind(entry.in_base, entry.new_text.has_value()), entry.path, unified);
      },
      real_file_system(), &opened.lock, RecordUse::SkipRecordedPairs, ReadCheck::BeforeFirstVisit));
  if (ctx.json) WICK_TRY(json.end(wc.base.revision));
  WICK_TRY(out.finish());
  return 0;
}

}  // namespace

void augment_diff_command(CommandDef& command) {
  command.with_effect(CommandEffect::LocalRead);
  command
      .arg(ArgDef::positional("paths").make_required(false).repeated().with_help(
          "Limit the diff to these files or directories"))
      .arg(ArgDef::flag("stat").with_help("Summary per file; repeated replacements are grouped"));
}

Result<std::any> read_diff_command(const Matches& matches) {
  DiffArgs args;
  args.paths = matches.get_many("paths");
  WICK_ASSIGN(args.stat, read_flag(matches, "stat"));
  return std::any(std::move(args));
}

Result<int> run_diff_command(const CommandContext& ctx, const std::any& args) {
  return run_diff(ctx, std::any_cast<const DiffArgs&>(args));
}

}  // namespace wick
