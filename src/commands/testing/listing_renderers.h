// The listings the commands print as they read them (page by page, or item
// by item from one reply), rendered from one reply read whole, as the tests
// compare them. Each prints the reply as received in JSON mode.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "commands/testing/render_harness.h"
#include "core/error.h"
#include "core/json_fwd.h"
#include "output/listing_text.h"
#include "output/table.h"

namespace wick {

struct CommandContext;

// `hosts`: NAME KIND OWNER LAST SEEN LABELS of the reply's items.
Status render_hosts(const CommandContext& ctx, const Json& reply);
// `agents`: the agent table of the reply's items.
Status render_agents(const CommandContext& ctx, const Json& reply);

// The table of the reply's items under `columns` (render_items).
Renderer items_renderer(std::span<const Column> columns);
// The table of the reply's items under `headers`, one row each made by `row`.
Renderer rows_renderer(std::vector<std::string> headers, ItemRow row);
// The same where each item shows as the rows `rows` makes of it.
Renderer rows_renderer(std::vector<std::string> headers, ItemRows rows);

}  // namespace wick
