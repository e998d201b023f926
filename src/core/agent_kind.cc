#include "core/agent_kind.h"

#include <string>

#include "core/enum_names.h"
#include "core/unicode.h"

namespace wick {

std::string_view fmt_agent_kind(AgentKind kind) { return kAgentKindNames[static_cast<std::size_t>(kind)]; }

Result<AgentKind> parse_agent_kind(std::string_view text) {
  if (auto index = index_of_name(kAgentKindNames, text)) return static_cast<AgentKind>(*index);
  // The text comes from a file or a reply: quoted, so that no control byte
  // or escape sequence reaches the terminal raw.
  return Error("unknown AgentKind " + quoted(text));
}

}  // namespace wick
