// Result printers of `agents` and of the `agent` subcommands that read an
// agent or queue work for it, and the texts read from an agent record.
//
// Each printer prints the reply as received in JSON mode and its own text
// otherwise.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "commands/framework/command_context.h"
#include "core/error.h"
#include "core/json_fwd.h"
#include "output/table.h"

namespace wick {

// `agents summary`: one column per grouping key in `by`, then AGENTS and a
// total line.
Status render_agents_summary(const CommandContext& ctx, const Json& reply, const std::vector<std::string>& by);
// `agent show`: the detail text of format_agent.
Status render_agent(const CommandContext& ctx, const Json& reply);
// `agent config`: the rendered configuration exactly as received (escaped
// on a terminal).
Status render_agent_config(const CommandContext& ctx, const Json& reply);
// `agent pipeline`: artifact and history, the components and the edges.
Status render_agent_pipeline(const CommandContext& ctx, const Json& reply);
// `agent live`: state, version and error, then the components with their
// event counters.
Status render_agent_live(const CommandContext& ctx, const Json& reply);
// `agent restart`.
Status render_restart(const CommandContext& ctx, const Json& reply);
// `agent logs` of an elastic-agent: the columns of its components' unit
// states.
std::span<const Column> agent_unit_columns();
// `agent logs` of the other kinds: the columns of the heartbeat logs.
std::span<const Column> agent_log_columns();
// `agent events`: the columns of its table.
std::span<const Column> agent_event_columns();
// `agent action`.
Status render_action_queued(const CommandContext& ctx, const Json& reply);
// `agent diagnostics request`; `host` is the HOST argument.
Status render_diagnostics_request(const CommandContext& ctx, const Json& reply, std::string_view host);
// `agent diagnostics list`: the columns of its table.
std::span<const Column> diagnostics_columns();
// `agent diagnostics download`: the reply is {file, size} of the bundle
// the command wrote.
Status render_bundle_download(const CommandContext& ctx, const Json& reply);

// The agent record as the server gives it, read by member name.
// The detail block of `agent show`: sixteen fixed lines, then pin, rollout
// and flags where the record has them.
std::string format_agent(const Json& agent);

// "r{revision} {hash:12}", the hash part alone without a revision, "-" for
// neither.
std::string format_revision_ref(const Json& ref);

}  // namespace wick
