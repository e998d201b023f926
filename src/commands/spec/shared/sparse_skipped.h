// The sparse members a revision's archive held: the working copy does not
// get them, so a file the revision has goes missing unless it is told.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace wick {

struct CommandContext;

// `spec pull` and `rebase`: one line on standard error per sparse member
// the revision's archive held and the working copy does not get,
// "warning: r{revision}: skipped the sparse archive member {name}".
void warn_sparse_skipped(const CommandContext& ctx, std::int64_t revision, const std::vector<std::string>& names);

}  // namespace wick
