// What the previews `validate`, `render`, `explain` and `impact` share: the
// parts of a preview request that come from the working copy and from the
// host the preview is for, and the option that picks the host's agent kind.
#pragma once

#include <optional>
#include <string_view>

#include "core/agent_kind.h"
#include "core/error.h"
#include "core/json_fwd.h"
#include "workcopy/spec_tree.h"

namespace wick {

struct ArgDef;
class Matches;
struct CommandContext;

// --kind KIND, one of the agent kinds.
ArgDef preview_kind_option();
// The --kind given, if any.
Result<std::optional<AgentKind>> read_preview_kind(const Matches& m);

// `base_revision` and `changes` of the working copy above the context's
// directory (no changes when `base_only`); the empty object outside one.
// A changed file that is not UTF-8 text fails before anything is sent.
Result<Json> preview_overlay(const CommandContext& ctx, bool base_only);

// One {"content", "path"} row per overlay entry, in path order; content
// null for a deleted file.
Json overlay_change_rows(const Overlay& changes);

// The records of `agents` whose `kind` is the text `kind`, in order.
std::vector<Json> agents_of_kind(const Json& agents, std::string_view kind);

// The preview target of a host: {"agent_id"} when no version is given and
// exactly one agent of the kind runs there, else {"agent_kind",
// "agent_version", "host"}. Without a kind the host's agents must all be of
// one kind: "host {} has no agents; give --kind", "host {} has several agent
// kinds; give --kind". An agent without an id (agent_id in
// commands/agent/shared/agent_url_path.h), or a host record without a text
// `name` where the target names the host, is refused before the preview is
// asked for.
Result<Json> resolve_preview_agent(const CommandContext& ctx, std::string_view host, std::optional<AgentKind> kind,
                                   const std::optional<std::string>& version);

}  // namespace wick
