/*
 * Builds the text shown for change sets: a table for the list, short lines for the result of an
 * action. Each function hands render_reply the JSON reply and a lambda that makes the text. The
 * lambdas capture by reference, parameters included, so they must not be called after render_reply
 * has returned. The prefixes are added here: CS- for change sets, RO- for rollouts and r for
 * revisions.
 */
#include "commands/render_changesets.h"

#include <vector>

#include "commands/change_set_text.h"
#include "core/json.h"
#include "output/cell_text.h"
#include "output/diagnostic_list.h"
#include "output/diagnostic_text.h"
#include "output/member_text.h"
#include "output/render_frame.h"
#include "output/table.h"

namespace wick {

Status render_change_sets(const CommandContext& ctx, const Json& reply) {
  static const std::vector<std::string> kHeaders{"CHANGE SET", "STATE",  "APPROVED", "VALIDATED",
                                                 "AUTHOR",     "BASE",   "TITLE"};
  return render_reply(ctx, reply, [&] {
    return format_table(kHeaders, rows_of(member_or_null(reply, "items"), [](const Json& cs) {
                          // The cells follow the order of kHeaders, seven of each, so a new column
                          // goes into both. Number 12 on base revision 40 gives CS-12 and r40.
                          return TableRow{"CS-" + member_json_text(cs, "number"),
                                          field_text(cs, "state"),
                                          value_text(member_or_null(cs, "approved")),
                                          value_text(member_or_null(cs, "validated")),
                                          field_text(cs, "author"),
                                          "r" + member_json_text(cs, "base_revision"),
                                          field_text(cs, "title")};
                        }));
  });
}

Status render_change_set_validation(const CommandContext& ctx, const Json& reply, bool valid) {
  return render_reply(ctx, reply, [&] { return format_change_set_validation(reply, valid); });
}

Status render_revert_draft(const CommandContext& ctx, const Json& reply, std::int64_t revision,
                           std::string_view link) {
  return render_reply(ctx, reply, [&] {
    // The reverted revision comes from the caller, the rest from the reply: number 12, revision 40
    // and 3 changed files give 'CS-12 draft reverting r40: 3 file(s)', with the link on the next
    // line.
    return "CS-" + member_json_text(reply, "number") + " draft reverting r" + std::to_string(revision) +
           ": " + member_json_text(reply, "files_changed") + " file(s)\n" + std::string(link) + "\n";
  });
}

Status render_review(const CommandContext& ctx, const Json& reply, const Json& change_set) {
  return render_reply(ctx, reply, [&] {
    return member_string(reply, "decision") + " CS-" + member_json_text(change_set, "number") + " as " +
           field_text(reply, "acting_teams") + "\n";
  });
}

Status render_merge(const CommandContext& ctx, const Json& reply, const Json& change_set) {
  return render_reply(ctx, reply, [&] {
    std::string text = "merged CS-" + member_json_text(change_set, "number") + " as r" +
                       member_json_text(reply, "revision") + "\n";
    const Json& rollouts = member_or_null(reply, "rollouts");
    // A reply whose rollouts are missing or no list gives the merged line alone.
    if (rollouts.is_array()) {
      for (const Json& rollout : rollouts) {
        text += "rollout RO-" + member_json_text(rollout, "number") + " (" +
                member_string(rollout, "agent_kind") + ") " + member_string(rollout, "state") + "\n";
      }
    }
    return text;
  });
}

Status render_submit(const CommandContext& ctx, const Json& reply, std::string_view link) {
  return render_reply(ctx, reply, [&] {
    std::string text;
    // The diagnostics go first, so that the state and the link end the text.
    for (const Diagnostic& d : parse_diagnostics(nested_member(reply, "validation", "diagnostics"))) {
      text += format_diagnostic(d) + "\n";
    }
    text += "CS-" + member_json_text(reply, "number") + " " + member_string(reply, "state");
    // Only the JSON value true adds the word; a missing member, null or the string "true" does
    // not.
    if (member_or_null(reply, "approved") == Json(true)) text += ", approved";
    text += "\n" + std::string(link) + "\n";
    return text;
  });
}

}  // namespace wick
