// What `validate` prints: the reply as received in JSON mode, its text
// otherwise.
#pragma once

#include <set>
#include <string>

#include "core/error.h"
#include "core/json_fwd.h"

namespace wick {

struct CommandContext;

// `validate`: each diagnostic the path filter selects, then "{ok|failed}: {}
// file(s) changed, {} artifact(s) rendered[ for {versions}][; {} error(s)
// in other files]".
Status render_validation(const CommandContext& ctx, const Json& reply, const std::set<std::string>& paths, bool valid);
// The text of render_validation in table mode.
std::string format_validation(const Json& reply, const std::set<std::string>& paths, bool valid);

}  // namespace wick
