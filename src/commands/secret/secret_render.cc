/*
 * Holds the column sets and text layouts for the secret commands' results. The column functions
 * only describe tables that the callers fetch and print, while the render functions hand
 * render_reply a callback that builds the text form from the reply.
 */
#include "commands/secret/secret_render.h"

#include <span>
#include <string>

#include "commands/framework/command_context.h"
#include "core/json.h"
#include "output/cell_text.h"
#include "output/detail_block.h"
#include "output/render_frame.h"
#include "output/table.h"
#include "output/terminal_text.h"

namespace wick {

// A plain key names a member of the item; one starting with a slash is a pointer into nested
// objects. The array is static because the returned span only refers to it.
std::span<const Column> secret_columns() {
  static constexpr Column kColumns[] = {{"NAME", "name"},
                                        {"OWNER", "owner"},
                                        {"CURRENT", "current_version"},
                                        {"MIN ASSURANCE", "min_assurance"},
                                        {"SPEC REFS", "/referenced_by/spec_objects"},
                                        {"AGENTS", "/referenced_by/agents"}};
  return kColumns;
}

Status render_secret(const CommandContext& ctx, const Json& reply) {
  static constexpr Column kVersionColumns[] = {
      {"VERSION", "version"}, {"STATE", "state"}, {"BY", "created_by"}, {"AT", "created_at"}, {"COMMENT", "comment"}};
  return render_reply(ctx, reply, [&] {
    const std::string text = format_fields({
        {"name", field_text(reply, "name")},
        {"owner", field_text(reply, "owner")},
        {"description", field_lines(reply, "description"), LineFeeds::Keep},
        {"min assurance", field_text(reply, "min_assurance")},
        {"grant", value_text(member_or_null(reply, "grant"))},
        {"current version", field_text(reply, "current_version")},
        {"referenced by", value_text(nested_member(reply, "referenced_by", "spec_objects"))},
        {"agents", value_text(nested_member(reply, "referenced_by", "agents"))},
    });
    // With no versions the table is still printed as its header line, so the layout stays the same
    // for an empty record.
    return text + "\n" + table_of_items(member_or_null(reply, "versions"), kVersionColumns);
  });
}

// Only the version is taken from the reply. A different name in the reply is ignored in the text
// form.
Status render_secret_written(const CommandContext& ctx, const Json& reply, std::string_view name) {
  return render_reply(ctx, reply,
                      [&] { return std::string(name) + ": version " + field_text(reply, "version") + " written\n"; });
}

// The ts key is shown in full, fractions included, whereas created_at in the versions table is cut
// to seconds.
std::span<const Column> secret_delivery_columns() {
  static constexpr Column kColumns[] = {{"TIME", "ts"},        {"VERSION", "version"}, {"HOST", "host"},
                                        {"AGENT", "agent_id"}, {"CHANNEL", "channel"}, {"ASSURANCE", "assurance"}};
  return kColumns;
}

}  // namespace wick
