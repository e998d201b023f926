/*
 * Polls a server object until it is final and reports progress on standard error. wait_operation
 * supplies the steps for operations, a GET that checks the state, is_final and
 * operation_progress_line, and poll_until_final runs the loop, which stops at the final state or
 * the first failed fetch.
 */
#include "commands/framework/wait_operation.h"

#include <cstdio>
#include <string>
#include <thread>

#include "api/api_client.h"
#include "api/reply_id.h"
#include "api/unreadable_reply.h"
#include "commands/framework/command_context.h"
#include "core/json.h"
#include "core/json_text.h"
#include "core/shown_text.h"
#include "output/print.h"

namespace wick {
namespace {

// A missing or non-text state counts as not final, so a 202 reply without one leads to a first
// poll, whose fetch then refuses a missing state.
bool is_final(const Json& operation) {
  const Json& state = member_or_null(operation, "state");
  return state.is_string() &&
         (state.get_ref<const std::string&>() == "succeeded" || state.get_ref<const std::string&>() == "failed");
}

// The completed fraction as a whole percentage; "%.0f" copes with any
// finite double, where a cast to an integer would overflow.
std::string percent_text(const Json& progress) {
  // The largest double has 309 digits before the point, so 400 bytes hold any result; 0.42 becomes
  // "42".
  char buffer[400];
  std::snprintf(buffer, sizeof buffer, "%.0f", progress.get<double>() * 100.0);
  return buffer;
}

}  // namespace

std::string operation_progress_line(const Json& operation) {
  std::string line = shown_text(string_or(member_or_null(operation, "kind"), "operation")) + " " +
                     shown_text(string_or(member_or_null(operation, "state"), ""));
  // With kind "import", state "running" and progress 0.42 the line is "import running: 42%".
  const Json& progress = member_or_null(operation, "progress");
  if (progress.is_number()) line += ": " + percent_text(progress) + "%";
  return line;
}

Result<Json> poll_until_final(const CommandContext& ctx, Json current, const PollSteps& steps) {
  std::string last_line;
  for (;;) {
    const bool final = steps.is_final(current);
    if (!final || steps.final_line) {
      std::string line = steps.progress_line(current);
      // last_line starts empty, so an empty first line is not printed.
      if (line != last_line) {
        print_stderr_line(ctx, line);
        last_line = std::move(line);
      }
    }
    if (final) return current;
    if (ctx.poll_interval.count() > 0) std::this_thread::sleep_for(ctx.poll_interval);
    WICK_ASSIGN(current, steps.fetch());
  }
}

Result<Json> wait_operation(const CommandContext& ctx, const Json& operation) {
  const std::string* id = id_text(operation);
  if (id == nullptr) return Error("no operation id in " + shown_text(to_json_compact(operation)));
  // Encoded, so that a "/" or "?" in the id stays part of one path segment.
  const std::string path = "/api/v1/operations/" + encode_path_segment(*id);
  const ApiClient client(ctx.client);
  // A poll without a text state would never be final: it cannot be read.
  const auto fetch = [&]() -> Result<Json> {
    WICK_ASSIGN(Json polled, client.call(get_request(path), ObjectRead{}));
    const Json& state = member_or_null(polled, "state");
    if (state.is_null()) return reply_having(HttpMethod::Get, path, "no state");
    if (!state.is_string()) return reply_having(HttpMethod::Get, path, "a state that is not a text");
    return polled;
  };
  return poll_until_final(ctx, operation,
                          {.fetch = fetch, .is_final = is_final, .progress_line = operation_progress_line});
}

}  // namespace wick
