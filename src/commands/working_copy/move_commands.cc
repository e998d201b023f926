/*
 * Carries out `restore` and `rebase`, both of which gather what they need from the server first
 * and then change the working copy through one `apply_working_copy_update`. `run_restore` fetches
 * single files with `file_at_revision` and leaves the base alone. `run_rebase` downloads the
 * latest revision whole, merges it with the base and working trees, and moves the base along. In
 * an update, a path without content stands for a file to remove.
 */
#include "commands/working_copy/move_commands.h"

#include "api/api_client.h"
#include "api/path_with_query.h"
#include "checks/spec_file.h"
#include "commands/working_copy/spec_pull.h"
#include "commands/working_copy/working_copy_family.h"
#include "commands/working_copy/working_copy_render.h"
#include "core/json.h"
#include "core/unicode.h"
#include "output/command_context.h"
#include "output/detail_block.h"
#include "output/print.h"
#include "workcopy/open_working_copy.h"
#include "workcopy/overlay.h"
#include "workcopy/rebase.h"
#include "workcopy/revision_archive.h"
#include "workcopy/spec_paths.h"
#include "workcopy/spec_tree_files.h"
#include "workcopy/update_journal.h"
#include "workcopy/working_copy.h"

namespace wick {
namespace {

// One file's content as the server sends it is bounded like an archive
// member.
constexpr std::size_t kMaxRestoredFile = ArchiveLimits{}.member;

struct Restored {
  std::string path;
  bool deleted = false;
};

// The content of `path` at the revision, or nullopt when the revision
// exists without that file.
Result<std::optional<std::string>> file_at_revision(const ApiClient& client, std::int64_t revision,
                                                    const std::string& path) {
  const std::string request =
      path_with_query("/api/v1/spec/revisions/" + std::to_string(revision) + "/files", {{"path", path}});
  ApiRequest get(HttpMethod::Get, request);
  // Asks for the file itself as TOML, so a 200 body is taken as the content without any JSON
  // decoding.
  get.headers.push_back({"accept", "application/toml"});
  WICK_ASSIGN(ApiResponse reply, client.send_with_retry(get));
  if (reply.status == 200) {
    // A body of exactly the limit is still accepted.
    if (reply.body.size() > kMaxRestoredFile) {
      return Error(path + " at r" + std::to_string(revision) + " is larger than " +
                   std::to_string(kMaxRestoredFile) + " bytes");
    }
    if (!is_valid_utf8(reply.body)) return Error("stream did not contain valid UTF-8");
    return std::optional<std::string>(std::move(reply.body));
  }
  // A 404 can mean that the revision lacks the file or that there is no such revision. The second
  // request tells them apart; without it, a mistyped revision number would be taken as a wish to
  // remove the files.
  if (reply.status == 404) {
    WICK_ASSIGN(std::optional<Json> known, client.get_optional("/api/v1/spec/revisions/" + std::to_string(revision)));
    if (!known) return Error("revision " + std::to_string(revision) + " does not exist");
    return std::optional<std::string>();
  }
  // Asked again without the accept header, the server words its refusal as
  // an API error with its diagnostics.
  WICK_TRY(client.send_checked(ApiRequest(HttpMethod::Get, request)));
  // Reached when the second request went through after all; the status of the first one is then
  // reported.
  return Error("HTTP " + std::to_string(reply.status));
}

}  // namespace

Result<int> run_restore(const CommandContext& ctx, const RestoreArgs& args) {
  // Opened for writing before any request is made.
  WICK_ASSIGN(OpenedWorkingCopy opened, open_working_copy(ctx, WorkingCopyAccess::Write));
  const WorkingCopy& wc = opened.wc;
  // Every path is judged before the first request, so that a bad one
  // late in the list leaves nothing half done.
  std::vector<std::string> paths;
  for (const std::string& arg : args.paths) {
    // Arguments are resolved from the current directory, so they need not be typed relative to the
    // root.
    WICK_ASSIGN(std::string path, to_spec_path(wc, ctx.cwd, arg));
    if (!is_valid_spec_path(path)) return Error(arg + " is not a spec path");
    paths.push_back(std::move(path));
  }
  WICK_TRY(refuse_links_for_all(wc.root, paths));

  // Every file is fetched before the first is written, and all are written
  // as one update.
  const ApiClient client(ctx.client);
  // The last two fields are the ones in which `run_rebase` passes the new base tree and base info.
  // Left empty, they keep the base, and the restored content shows up as a local change wherever
  // it differs from it.
  WorkingCopyUpdate update{"restore from r" + std::to_string(args.revision), {}, std::nullopt, std::nullopt};
  for (const std::string& path : paths) {
    WICK_ASSIGN(std::optional<std::string> content, file_at_revision(client, args.revision, path));
    // A path given twice is fetched twice but held once in the update.
    update.files.insert_or_assign(path, std::move(content));
  }
  WICK_TRY(apply_working_copy_update(wc.root, update));
  Json items = Json::array();
  // Walks the arguments rather than the update, so the report follows the order in which they were
  // typed, repeats included.
  for (const std::string& path : paths) {
    const bool removed = !update.files.at(path);
    items.push_back(Json{{"deleted", removed}, {"path", path}, {"revision", args.revision}});
    if (!ctx.json) {
      WICK_TRY(print_line(ctx, std::string(removed ? "removed (absent at) " : "restored ") + path + " from r" +
                                   std::to_string(args.revision)));
    }
  }
  if (ctx.json) WICK_TRY(print_json(ctx, Json{{"items", std::move(items)}}));
  return 0;
}

Result<int> run_rebase(const CommandContext& ctx) {
  WICK_ASSIGN(OpenedWorkingCopy opened, open_working_copy(ctx, WorkingCopyAccess::Write));
  WorkingCopy& wc = opened.wc;
  const ApiClient client(ctx.client);
  WICK_ASSIGN(std::int64_t latest, latest_revision(client));
  if (wc.base.change_set) {
    WICK_ASSIGN(std::optional<Json> reply,
                client.get_optional("/api/v1/change-sets/" + encode_path_segment(wc.base.change_set->id)));
    // A finished change set is dropped from the base info. When the server does not know the
    // change set, the reply is empty and the reference stays.
    if (reply && is_finished_change_set(*reply)) wc.base.change_set.reset();
  }
  if (latest == wc.base.revision) {
    // Even with no newer revision the info is written, because the change set may just have been
    // dropped from it.
    WICK_TRY(write_base_info(wc));
    if (ctx.json) {
      WICK_TRY(print_json(ctx, Json{{"changed", Json::array()}, {"conflicts", Json::array()}, {"revision", latest}}));
    } else {
      WICK_TRY(print_line(ctx, "already at the latest revision r" + std::to_string(latest)));
    }
    return 0;
  }

  // The merge needs three trees: the base as the common ancestor, the working files with the local
  // edits, and the latest revision.
  WICK_ASSIGN(SpecTree base, read_base_tree(wc));
  WICK_ASSIGN(SpecTree working, read_spec_tree(wc));
  std::vector<std::string> sparse_skipped;
  WICK_ASSIGN(SpecTree revision, download_revision_archive(client, latest, {}, &sparse_skipped));
  warn_sparse_skipped(ctx, latest, sparse_skipped);
  const RebaseOutcome outcome = rebase_working_tree(base, working, revision, latest);
  std::vector<std::string> changed;
  for (const auto& [path, content] : outcome.changes) changed.push_back(path);
  // Kept for the report, since the next line overwrites it.
  const std::int64_t from = wc.base.revision;
  // Has to come before the update, which takes `wc.base` as the new base info.
  wc.base.revision = latest;
  // The merged files, the new base tree and the base info go into one update, so that the base
  // moves together with the files. `revision` is moved from here and must not be used afterwards.
  WICK_TRY(apply_working_copy_update(
      wc.root, {"rebase onto r" + std::to_string(latest), outcome.changes, std::move(revision), wc.base}));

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
  // With conflicts the rebase has still been applied; 3 only tells the caller that files need
  // attention, in both output modes.
  return outcome.conflicts.empty() ? 0 : 3;
}

}  // namespace wick
