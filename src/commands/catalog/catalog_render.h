// Result printers of the plug-in catalog.
//
// Each prints the value it is given as JSON in JSON mode and its own text
// otherwise.
#pragma once

#include <span>
#include <string_view>

#include "commands/framework/command_context.h"
#include "core/agent_kind.h"
#include "core/error.h"
#include "core/json_fwd.h"
#include "output/table.h"

namespace wick {

// `catalog search`: SECTION PLUGIN SINCE DEPRECATED DESCRIPTION, the columns of
// its table.
std::span<const Column> catalog_search_columns();
// `catalog show`: the plug-in of `kind` in catalog `version`, its options
// and its sample configuration.
Status render_catalog_plugin(const CommandContext& ctx, const Json& reply, AgentKind kind, std::string_view version);
}  // namespace wick
