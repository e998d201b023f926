#include "commands/spec/spec_pull.h"

#include <sys/stat.h>

#include <string>
#include <system_error>
#include <vector>

#include "api/api_client.h"
#include "api/resource_paths.h"
#include "commands/framework/command_context.h"
#include "commands/framework/kept_save_warning.h"
#include "commands/framework/working_copy_access.h"
#include "commands/spec/shared/finished_change_set.h"
#include "commands/spec/shared/revision_download.h"
#include "commands/spec/shared/sparse_skipped.h"
#include "commands/spec/spec_family.h"
#include "core/io_error.h"
#include "core/json.h"
#include "core/object_id.h"
#include "core/unicode.h"
#include "output/print.h"
#include "workcopy/checkout.h"
#include "workcopy/expected_content.h"
#include "workcopy/file_access.h"
#include "workcopy/file_system.h"
#include "workcopy/kept_save.h"
#include "workcopy/open_working_copy.h"
#include "workcopy/overlay.h"
#include "workcopy/spec_paths.h"
#include "workcopy/spec_tree_files.h"
#include "workcopy/working_copy.h"

namespace wick {
namespace {

// The most changed files a refusal names; it counts the rest.
constexpr std::size_t kChangedFilesNamed = 10;

// "the working copy has {n} changed file(s) ({paths}); submit them, or use
// `wickctl rebase`", the paths named up to kChangedFilesNamed.
Error changed_files_refusal(const Overlay& changes) {
  std::string named;
  std::size_t count = 0;
  for (const auto& [path, content] : changes) {
    if (count++ == kChangedFilesNamed) break;
    named += (named.empty() ? "" : ", ") + path;
  }
  if (changes.size() > kChangedFilesNamed) {
    named += " and " + std::to_string(changes.size() - kChangedFilesNamed) + " more";
  }
  return Error("the working copy has " + std::to_string(changes.size()) + " changed file(s) (" + named +
               "); submit them, or use `wickctl rebase`");
}

// A pull stopped by a save in the working copy leaves it changed, and the
// next pull refuses to replace the change: says so, and what takes the
// revision over it.
Error with_next_step(Error error) {
  if (error.cause<TargetsChanged>() == nullptr) return error;
  return Error(std::move(error).to_string() +
               "\nYour change is in the working copy, and a pull replaces no changed file: `wickctl rebase` takes "
               "the new revision over it, keeping your change.");
}

// The checks before anything is downloaded or written: the clean working
// copy whose root the target is, if any.
Result<std::optional<WorkingCopy>> check_target(const std::filesystem::path& target) {
  // "../other" from inside a working copy must be judged where it leads.
  const std::filesystem::path lexical = normalize_path(target);
  WICK_ASSIGN(std::optional<WorkingCopy> found, find_working_copy(lexical.empty() ? "." : lexical, real_file_system()));
  if (found && is_within(lexical, normalize_path(found->root))) {
    if (path_components(lexical) != path_components(normalize_path(found->root))) {
      return Error(target.string() + " is inside the working copy " + found->root.string());
    }
    // The checkout replaces every file: each pair is compared by its
    // bytes, whatever the record of unchanged files says.
    WICK_ASSIGN(Overlay changes, working_copy_changes(*found, real_file_system(), nullptr, RecordUse::ReadEveryPair));
    // A file missing because a symbolic link stands on its way is no
    // change to submit: the pull stops as every command that would write
    // there does.
    for (const auto& [path, content] : changes) WICK_TRY(refuse_links_below(found->root, path, real_file_system()));
    if (!changes.empty()) return changed_files_refusal(changes);
    return found;
  }
  struct stat st;
  if (::stat(target.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    std::error_code ec;
    std::filesystem::directory_iterator listing(target, ec);
    if (ec) return Error(io_error_text(ec));
    if (listing != std::filesystem::directory_iterator()) {
      WICK_ASSIGN(SpecTree existing, scan_spec_tree(target, real_file_system()));
      if (!existing.empty()) return Error(target.string() + " already contains spec files");
    }
  }
  return std::optional<WorkingCopy>();
}

// The change set to keep recorded: only a clean working copy pulled again at
// its own revision keeps one the server still has open.
Result<std::optional<ChangeSetRef>> kept_change_set(const ApiClient& client, const std::optional<WorkingCopy>& wc,
                                                    std::int64_t revision) {
  if (!wc || wc->base.revision != revision || !wc->base.change_set) return std::optional<ChangeSetRef>();
  // A record without an id names no change set to ask for: it stays as it
  // was.
  if (!is_object_id(wc->base.change_set->id)) return wc->base.change_set;
  WICK_ASSIGN(std::optional<Json> reply, client.get_optional(change_set_path(wc->base.change_set->id)));
  if (!reply || is_finished_change_set(*reply)) return std::optional<ChangeSetRef>();
  return wc->base.change_set;
}

}  // namespace

Result<int> run_spec_pull(const CommandContext& ctx, const SpecPull& args) {
  // Named in every message as the working copy's root is where it was
  // found: "wc", never "wc/.".
  const std::filesystem::path target = without_dot_components(ctx.cwd / args.dir.value_or("."));
  // A target refused as it stands is refused before anything is made in
  // it; a working copy, or a checkout a kill interrupted, is judged under
  // its lock once settled.
  if (!has_marker_directory(target, real_file_system())) WICK_TRY(check_target(target));
  WICK_ASSIGN(CheckoutTargetLock lock, lock_checkout_target(ctx, target));
  WICK_ASSIGN(std::optional<WorkingCopy> existing, check_target(target));
  const ApiClient client(ctx.client);
  std::int64_t revision = 0;
  if (args.revision) {
    revision = *args.revision;
  } else {
    WICK_ASSIGN(revision, latest_revision(client));
  }
  std::vector<std::string> sparse_skipped;
  WICK_ASSIGN(SpecTree tree, download_revision_archive(client, revision, {}, &sparse_skipped));
  warn_sparse_skipped(ctx, revision, sparse_skipped);
  WICK_ASSIGN(std::optional<ChangeSetRef> kept, kept_change_set(client, existing, revision));
  Result<CheckedOut> checked_out =
      check_out_revision(target, revision, tree, stderr_notes(ctx), real_file_system(), std::move(kept));
  if (!checked_out) return with_next_step(std::move(checked_out).error());
  warn_of_kept_saves(ctx, checked_out->kept);
  if (ctx.json) {
    WICK_TRY(
        print_json(ctx, Json{{"dir", lossy_utf8(target.string())}, {"files", tree.size()}, {"revision", revision}}));
  } else {
    WICK_TRY(print_line(
        ctx, "r" + std::to_string(revision) + ": " + std::to_string(tree.size()) + " files in " + target.string()));
  }
  return 0;
}

Result<int> run_spec_rules(const CommandContext& ctx) {
  const ApiClient client(ctx.client);
  WICK_ASSIGN(ApiResponse reply, client.send_checked(ApiRequest(HttpMethod::Get, "/api/v1/spec/rules")));
  if (!is_valid_utf8(reply.body)) return Error("stream did not contain valid UTF-8");
  WICK_TRY(print_outside_text(ctx, reply.body));
  return 0;
}

}  // namespace wick
