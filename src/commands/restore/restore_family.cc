#include "commands/restore/restore_family.h"

#include <optional>
#include <set>
#include <string>

#include "api/api_client.h"
#include "api/path_with_query.h"
#include "checks/spec_file.h"
#include "commands/framework/command_context.h"
#include "commands/framework/kept_save_warning.h"
#include "commands/framework/working_copy_access.h"
#include "commands/restore/restored_files.h"
#include "core/json.h"
#include "core/shown_text.h"
#include "core/unicode.h"
#include "grammar/command_def.h"
#include "grammar/matches.h"
#include "grammar/reader_errors.h"
#include "output/print.h"
#include "workcopy/expected_content.h"
#include "workcopy/file_system.h"
#include "workcopy/kept_save.h"
#include "workcopy/open_working_copy.h"
#include "workcopy/overlay.h"
#include "workcopy/revision_archive.h"
#include "workcopy/spec_paths.h"
#include "workcopy/spec_tree_files.h"
#include "workcopy/working_copy.h"
#include "workcopy/working_copy_update.h"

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
  get.headers.push_back({"accept", "application/toml"});
  WICK_ASSIGN(ApiResponse reply, client.send_with_retry(get));
  if (reply.status == 200) {
    if (reply.body.size() > kMaxRestoredFile) {
      return Error(path + " at r" + std::to_string(revision) + " is larger than " + std::to_string(kMaxRestoredFile) +
                   " bytes");
    }
    if (!is_valid_utf8(reply.body)) return Error("stream did not contain valid UTF-8");
    return std::optional<std::string>(std::move(reply.body));
  }
  if (reply.status == 404) {
    WICK_ASSIGN(std::optional<Json> known, client.get_optional("/api/v1/spec/revisions/" + std::to_string(revision)));
    if (!known) return Error("revision " + std::to_string(revision) + " does not exist");
    return std::optional<std::string>();
  }
  // Asked again without the accept header, the server words its refusal as
  // an API error with its diagnostics.
  WICK_TRY(client.send_checked(ApiRequest(HttpMethod::Get, request)));
  return Error("HTTP " + std::to_string(reply.status));
}

// Writes each file's content at a revision over the working file, or
// removes it when the revision lacks it; the base stays as it is.
Result<int> run_restore(const CommandContext& ctx, const RestoreArgs& args) {
  WICK_ASSIGN(OpenedWorkingCopy opened, open_working_copy(ctx, WorkingCopyAccess::Write));
  const WorkingCopy& wc = opened.wc;
  // Every path is judged before the first request, so that a bad one
  // late in the list leaves nothing half done.
  std::vector<std::string> paths;
  for (const std::string& arg : args.paths) {
    WICK_ASSIGN(std::string path, to_spec_path(wc, ctx.cwd, arg));
    if (!is_valid_spec_path(path)) return Error(shown_path(arg) + " is not a spec path");
    paths.push_back(std::move(path));
  }
  WICK_TRY(refuse_links_for_all(wc.root, paths, real_file_system()));
  // What the user chose to discard is what the files held when the command
  // was given: a save while the content is fetched is no part of it.
  WICK_ASSIGN(LookedTargets looked, expect_as_now(wc.root, paths, real_file_system()));

  // Every file is fetched before the first is written, and all are written
  // as one update.
  const ApiClient client(ctx.client);
  Overlay files;
  std::set<std::string> absent;
  for (const std::string& path : paths) {
    WICK_ASSIGN(std::optional<std::string> content, file_at_revision(client, args.revision, path));
    if (!content) absent.insert(path);
    files.insert_or_assign(path, std::move(content));
  }
  WICK_ASSIGN(const KeptSaves kept, write_restored_files(wc.root, args.revision, std::move(files), std::move(looked),
                                                         stderr_notes(ctx), real_file_system()));
  warn_of_kept_saves(ctx, kept);
  Json items = Json::array();
  for (const std::string& path : paths) {
    const bool removed = absent.contains(path);
    items.push_back(Json{{"deleted", removed}, {"path", path}, {"revision", args.revision}});
    if (!ctx.json) {
      WICK_TRY(print_line(ctx, std::string(removed ? "removed (absent at) " : "restored ") + path + " from r" +
                                   std::to_string(args.revision)));
    }
  }
  if (ctx.json) WICK_TRY(print_json(ctx, Json{{"items", std::move(items)}}));
  return 0;
}

}  // namespace

void augment_restore_command(CommandDef& command) {
  command.with_effect(CommandEffect::LocalStage);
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

}  // namespace wick
