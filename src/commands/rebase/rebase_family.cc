/*
 * Brings a working copy from the revision it is based on to the server's latest. The requests run
 * in a fixed order: latest revision, recorded change set if any, then the archive, which is
 * skipped when the base is already the latest. The base tree, the working tree and the new
 * revision then go to rebase_working_copy. The base record in wc is changed in memory along the
 * way and reaches the disk near the end of either path.
 */
#include "commands/rebase/rebase_family.h"

#include <string>
#include <vector>

#include "api/api_client.h"
#include "api/path_with_query.h"
#include "api/resource_paths.h"
#include "commands/framework/command_context.h"
#include "commands/framework/kept_save_warning.h"
#include "commands/framework/working_copy_access.h"
#include "commands/spec/shared/finished_change_set.h"
#include "commands/spec/shared/revision_download.h"
#include "commands/spec/shared/sparse_skipped.h"
#include "core/json.h"
#include "core/object_id.h"
#include "grammar/command_def.h"
#include "output/detail_block.h"
#include "output/print.h"
#include "workcopy/file_system.h"
#include "workcopy/open_working_copy.h"
#include "workcopy/overlay.h"
#include "workcopy/rebase_working_copy.h"
#include "workcopy/spec_tree_files.h"
#include "workcopy/working_copy.h"

namespace wick {
namespace {

// Moves the working copy to the latest revision, merging local changes
// three ways; 3 when a file was left with conflict markers.
Result<int> run_rebase(const CommandContext& ctx) {
  WICK_ASSIGN(OpenedWorkingCopy opened, open_working_copy(ctx, WorkingCopyAccess::Write));
  WorkingCopy& wc = opened.wc;
  const ApiClient client(ctx.client);
  WICK_ASSIGN(std::int64_t latest, latest_revision(client));
  // A record without an id names no change set to ask for: it stays.
  if (wc.base.change_set && is_object_id(wc.base.change_set->id)) {
    WICK_ASSIGN(std::optional<Json> reply, client.get_optional(change_set_path(wc.base.change_set->id)));
    // Without a reply the record stays: only a change set the server shows as finished is dropped.
    if (reply && is_finished_change_set(*reply)) wc.base.change_set.reset();
  }
  if (latest == wc.base.revision) {
    // Written although the revision is the same, because the change set may just have been dropped
    // from the record.
    WICK_TRY(write_base_info(wc, real_file_system()));
    if (ctx.json) {
      WICK_TRY(print_json(ctx, Json{{"changed", Json::array()}, {"conflicts", Json::array()}, {"revision", latest}}));
    } else {
      WICK_TRY(print_line(ctx, "already at the latest revision r" + std::to_string(latest)));
    }
    return 0;
  }

  WICK_ASSIGN(SpecTree base, read_base_tree(wc, real_file_system()));
  WICK_ASSIGN(SpecTree working, read_spec_tree(wc, real_file_system()));
  std::vector<std::string> sparse_skipped;
  // Nothing has been written up to here, so a damaged archive returns an error and leaves the
  // working copy as it was.
  WICK_ASSIGN(SpecTree revision, download_revision_archive(client, latest, {}, &sparse_skipped));
  warn_sparse_skipped(ctx, latest, sparse_skipped);
  // Kept for the output, as the next line overwrites it; the record handed to the rebase must
  // already name the new revision.
  const std::int64_t from = wc.base.revision;
  wc.base.revision = latest;
  WICK_ASSIGN(const RebasedWorkingCopy rebased, rebase_working_copy(wc.root, base, working, std::move(revision),
                                                                    wc.base, stderr_notes(ctx), real_file_system()));
  warn_of_kept_saves(ctx, rebased.kept);
  const RebaseOutcome& outcome = rebased.outcome;
  std::vector<std::string> changed;
  // A file left with conflict markers is among the changes too, so it counts in "files updated"
  // and also gets its own conflict line.
  for (const auto& [path, content] : outcome.changes) changed.push_back(path);

  if (ctx.json) {
    WICK_TRY(print_json(ctx, Json{{"changed", string_array(changed)},
                                  {"conflicts", string_array(outcome.conflicts)},
                                  {"from", from},
                                  {"revision", latest}}));
  } else {
    std::string text = format_fields({{"rebased", "r" + std::to_string(from) + " \u2192 r" + std::to_string(latest)},
                                      {"files updated", std::to_string(changed.size())}});
    for (const std::string& path : outcome.conflicts) text += "conflict: " + path + "\n";
    WICK_TRY(print_text(ctx, text));
  }
  // The result is printed before this, so status 3 comes with the full report.
  return outcome.conflicts.empty() ? 0 : 3;
}

}  // namespace

void augment_rebase_command(CommandDef& command) { command.with_effect(CommandEffect::LocalStage); }

Result<std::any> read_rebase_command(const Matches&) { return std::any(); }

Result<int> run_rebase_command(const CommandContext& ctx, const std::any&) { return run_rebase(ctx); }

}  // namespace wick
