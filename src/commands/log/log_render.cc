#include "commands/log/log_render.h"

#include <vector>

#include "commands/framework/command_context.h"
#include "core/json.h"
#include "output/cell_text.h"
#include "output/member_text.h"
#include "output/render_frame.h"
#include "output/table.h"

namespace wick {

Status render_spec_log(const CommandContext& ctx, const Json& reply, const std::optional<std::string>& path) {
  return render_reply(ctx, reply, [&] {
    const bool with_change = path.has_value();
    std::vector<std::string> headers{"REVISION", "CREATED", "AUTHOR", "CHANGE SET"};
    if (with_change) headers.push_back("CHANGE");
    headers.push_back("MESSAGE");
    const auto rows = rows_of(member_or_null(reply, "items"), [&](const Json& entry) {
      const auto change_set = int64_value(member_or_null(entry, "change_set"));
      TableRow row{"r" + member_json_text(entry, "revision"), time_text(entry, "created_at"),
                   field_text(entry, "created_by"), change_set ? "CS-" + std::to_string(*change_set) : "-"};
      if (with_change) row.push_back(field_text(entry, "change"));
      row.push_back(field_text(entry, "message"));
      return row;
    });
    return format_table(headers, rows);
  });
}

}  // namespace wick
