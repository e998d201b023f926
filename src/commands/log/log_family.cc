/*
 * Lists spec revisions fetched from the server, for one path or for the whole spec. The arguments
 * are declared, read into a LogArgs carried in a std::any, and cast back when the command runs.
 * Whether a path was given then decides both the endpoint and the shape of the table.
 */
#include "commands/log/log_family.h"

#include "api/path_with_query.h"
#include "commands/framework/command_context.h"
#include "commands/framework/listing_fetch.h"
#include "commands/framework/working_copy_access.h"
#include "commands/log/log_render.h"
#include "core/json.h"
#include "grammar/command_def.h"
#include "grammar/matches.h"
#include "grammar/reader_errors.h"
#include "workcopy/spec_paths.h"
#include "workcopy/working_copy.h"

namespace wick {
namespace {

Result<int> run_log(const CommandContext& ctx, const LogArgs& args) {
  WICK_ASSIGN(std::optional<OpenedWorkingCopy> opened, open_working_copy_if_any(ctx, WorkingCopyAccess::Read));
  std::optional<std::string> filter;
  if (args.path && opened) {
    // Inside a working copy the path is taken relative to the current directory: "web.toml" typed
    // in layers/ is sent as "layers/web.toml". Without a working copy it goes out as typed.
    WICK_ASSIGN(filter, to_spec_path(opened->wc, ctx.cwd, *args.path));
  } else if (args.path) {
    filter = *args.path;
  }
  const std::string limit = std::to_string(args.limit);
  const std::string request = filter ? path_with_query("/api/v1/spec/history", {{"path", *filter}, {"limit", limit}})
                                     : path_with_query("/api/v1/spec/revisions", {{"limit", limit}});
  // Headers and rows must get the same flag, or the cells would no longer line up under their
  // headers.
  const bool with_change = filter.has_value();
  WICK_TRY(fetch_and_print_reply_listing(ctx, request, spec_log_headers(with_change),
                                         [&](const Json& entry) { return spec_log_row(entry, with_change); }));
  return 0;
}

}  // namespace

void augment_log_command(CommandDef& command) {
  command.with_effect(CommandEffect::RemoteRead);
  command
      .arg(ArgDef::positional("path").make_required(false).with_help(
          "A file; without it, the revisions of the whole spec"))
      .arg(ArgDef::option("limit").integer(IntegerRange::i64()).with_default("20"));
}

Result<std::any> read_log_command(const Matches& matches) {
  LogArgs args;
  args.path = matches.get_one("path");
  const std::optional<std::int64_t> limit = matches.get_i64("limit");
  if (!limit) return missing_value("limit");
  args.limit = *limit;
  return std::any(std::move(args));
}

Result<int> run_log_command(const CommandContext& ctx, const std::any& args) {
  // The cast throws std::bad_any_cast unless the record holds exactly a LogArgs, as
  // read_log_command makes it.
  return run_log(ctx, std::any_cast<const LogArgs&>(args));
}

}  // namespace wick
