/*
 * Turns server replies about journeys, their runs and exploration into terminal text. The list
 * printers each hand render_items a static column table, so changing a list means changing only
 * its table. The two printers of a single object give render_reply a function that builds their
 * text. Nothing here checks a reply beforehand: a member that is absent shows as "-" or leaves its
 * section out.
 */
#include "commands/journey/render_journeys.h"

#include <string>

#include "core/json.h"
#include "output/cell_text.h"
#include "output/detail_block.h"
#include "output/render_frame.h"
#include "output/table.h"

namespace wick {

Status render_journeys(const CommandContext& ctx, const Json& reply) {
  // The second string of a column is a plain member name or, when it starts with a slash, a
  // pointer into a nested object: "/runners/total" finds 3 in {"runners": {"total": 3}}.
  static constexpr Column kColumns[] = {
      {"NAME", "name"},          {"OWNER", "owner"},          {"INTERVAL", "interval"},
      {"RUNNERS", "/runners/total"}, {"PASSED", "/runners/passed"}, {"FAILED", "/runners/failed"},
      {"ERROR", "/runners/error"},   {"STALE", "/runners/stale"},   {"LAST RUN", "last_run_at"}};
  return render_items(ctx, reply, kColumns);
}

Status render_journey_run_results(const CommandContext& ctx, const Json& reply) {
  // Here `runner` is an object, so its name needs a pointer; render_journey_runs gets `runner` as
  // a plain text and names it directly.
  static constexpr Column kColumns[] = {{"RUNNER", "/runner/name"},
                                        {"RESULT", "result"},
                                        {"MS", "duration_ms"},
                                        {"RUN", "run_id"},
                                        {"MESSAGE", "message"}};
  return render_items(ctx, reply, kColumns);
}

Status render_journey_runs(const CommandContext& ctx, const Json& reply) {
  static constexpr Column kColumns[] = {{"RUN", "id"},           {"RUNNER", "runner"},
                                        {"RESULT", "result"},    {"STARTED", "started_at"},
                                        {"MS", "duration_ms"},   {"MESSAGE", "message"}};
  return render_items(ctx, reply, kColumns);
}

Status render_explore_sessions(const CommandContext& ctx, const Json& reply) {
  static constexpr Column kColumns[] = {{"SESSION", "id"},
                                        {"RUNNER", "/runner/name"},
                                        {"START URL", "start_url"},
                                        {"UNTIL", "expires_at"}};
  return render_items(ctx, reply, kColumns);
}

Status render_explore_runners(const CommandContext& ctx, const Json& reply) {
  // Headings and members cross here: SESSIONS shows `open_sessions`, while the member called
  // `sessions` goes under MAX.
  static constexpr Column kColumns[] = {{"RUNNER", "name"},        {"PAIRED", "paired"},
                                        {"ONLINE", "online"},      {"SESSIONS", "open_sessions"},
                                        {"MAX", "sessions"},       {"LAST SEEN", "last_seen_at"}};
  return render_items(ctx, reply, kColumns);
}

Status render_journey(const CommandContext& ctx, const Json& reply) {
  static constexpr Column kRunnerColumns[] = {{"RUNNER", "runner"},
                                              {"RESULT", "result"},
                                              {"STALE", "stale"},
                                              {"LAST RUN", "started_at"},
                                              {"MESSAGE", "message"}};
  // The function captures `reply` by reference, so it must not be kept beyond this call.
  return render_reply(ctx, reply, [&] {
    // Absent members still get their line, with "-" as the value. `selector` and `runners` are not
    // plain texts and go through value_text, which flattens them: ["r-eu", "r-us"] becomes
    // "r-eu,r-us".
    std::string text = format_fields({
        {"name", field_text(reply, "name")},
        {"owner", field_text(reply, "owner")},
        {"path", field_text(reply, "path")},
        {"interval", field_text(reply, "interval")},
        {"timeout", field_text(reply, "timeout")},
        {"selector", value_text(member_or_null(reply, "selector"))},
        {"runners", value_text(member_or_null(reply, "runners"))},
        {"last run", time_text(reply, "last_run_at")},
    });
    const Json& unplaced = member_or_null(reply, "unplaced_reason");
    // The type test has to come first, since get<std::string>() throws on anything but a text; a
    // null or a number adds no line. The label is aligned by hand: "unplaced: " is ten characters,
    // as is "interval: ", the widest label above.
    if (unplaced.is_string()) text += "unplaced: " + unplaced.get<std::string>() + "\n";
    const Json& states = member_or_null(reply, "runner_states");
    // An empty array adds neither the blank line nor a table heading.
    if (states.is_array() && !states.empty()) text += "\n" + table_of_items(states, kRunnerColumns);
    return text;
  });
}

// An absent `expires_at` or `command` leaves "-" in its place in the sentence.
Status render_pairing(const CommandContext& ctx, const Json& reply) {
  return render_reply(ctx, reply, [&] {
    // The deadline is shown as the server wrote it, not cut to seconds.
    return "Run on the computer to lend (until " + field_text(reply, "expires_at") +
           "; the code works once):\n\n  " + field_text(reply, "command") +
           "\n\nIt serves your exploration sessions until stopped with Ctrl-C.\n";
  });
}

}  // namespace wick
