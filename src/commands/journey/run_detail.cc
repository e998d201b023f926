/*
 * Runs the two subcommands that combine a server request with local files. Both follow one order:
 * request, save files, print, so a failed download or write ends the command before anything is
 * printed. The saved paths go into the reply in JSON mode and follow the text as "wrote" lines
 * otherwise.
 */
#include "commands/journey/run_detail.h"

#include "api/api_client.h"
#include "commands/journey/evidence.h"
#include "commands/journey/journey_file.h"
#include "commands/journey/journey_run_text.h"
#include "commands/journey/try_output.h"
#include "core/json.h"
#include "output/command_context.h"
#include "output/print.h"

namespace wick {
namespace {

Status print_written(const CommandContext& ctx, const std::vector<std::filesystem::path>& written) {
  for (const std::filesystem::path& path : written) WICK_TRY(print_line(ctx, "wrote " + path.string()));
  return {};
}

}  // namespace

Result<int> run_journey_run_show(const CommandContext& ctx, const JourneyRunShow& command) {
  WICK_ASSIGN(Json run, ApiClient(ctx.client).get_json("/api/v1/journey-runs/" + encode_path_segment(command.run)));
  std::vector<std::filesystem::path> written;
  if (command.evidence) {
    // Joining with `cwd` resolves a relative directory; an absolute one replaces `cwd` altogether.
    WICK_ASSIGN(written, download_evidence(ctx, command.run, run, ctx.cwd / *command.evidence));
  }
  if (ctx.json) {
    // Indexing by key turns null into an object but throws on an array or a plain value, so such a
    // reply is printed without the list.
    if (command.evidence && (run.is_object() || run.is_null())) run["evidence_files"] = path_list_json(written);
    WICK_TRY(print_json(ctx, run));
    return 0;
  }
  WICK_TRY(print_text(ctx, render_journey_run_detail(run)));
  WICK_TRY(print_written(ctx, written));
  return 0;
}

Result<int> run_journey_try(const CommandContext& ctx, const JourneyTry& command) {
  WICK_ASSIGN(JourneyFile file, load_journey_file(ctx, command.file));
  Json body{{"content", file.content}, {"path", file.path}};
  if (command.runner) body["runner"] = *command.runner;
  WICK_ASSIGN(Json reply, ApiClient(ctx.client).post_json("/api/v1/tools/journeys/try", body));
  std::vector<std::filesystem::path> written;
  if (command.out) {
    WICK_ASSIGN(written, write_try_output(ctx.cwd / *command.out, reply));
  }
  if (ctx.json) {
    WICK_TRY(print_json(ctx, try_reply_json(reply, written)));
  } else {
    WICK_TRY(print_text(ctx, render_try_result(reply)));
    WICK_TRY(print_written(ctx, written));
  }
  // A run that did not pass is still a successful call: the outcome travels in the exit code,
  // after the output is printed.
  return journey_exit_code(reply);
}

}  // namespace wick
