// Result printers of the preview commands `impact`, `explain` and
// `validate`: the reply as received in JSON mode, their text otherwise.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "core/error.h"
#include "core/json_fwd.h"

namespace wick {

struct CommandContext;

// `impact`: format_impact of the reply and the --by keys.
Status render_impact(const CommandContext& ctx, const Json& reply, const std::vector<std::string>& by);
// `explain`: the provenance text of the reply's entries.
Status render_explain(const CommandContext& ctx, const Json& reply);
// `validate`: each diagnostic the path filter selects, then "{ok|failed}: {}
// file(s) changed, {} artifact(s) rendered[ for {versions}][; {} error(s)
// in other files]".
Status render_validation(const CommandContext& ctx, const Json& reply, const std::set<std::string>& paths,
                         bool valid);
// The text of render_validation in table mode.
std::string format_validation(const Json& reply, const std::set<std::string>& paths, bool valid);

}  // namespace wick
