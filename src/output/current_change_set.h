// The change set a command works on: the one named on the command line, else
// the one the working copy last submitted.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "api/change_set_ref.h"
#include "core/error.h"
#include "output/command_context.h"

namespace wick {

// The change set recorded by the working copy that encloses a directory:
// nullopt when no directory up to the root holds a working copy or its
// base.json records none; an error when base.json cannot be read.
using RecordedChangeSet =
    std::function<Result<std::optional<ChangeSetRef>>(const std::filesystem::path& start)>;

// `given` unchanged when present; else the recorded change set's number as
// decimal text, looked up from the context's working directory; else the
// usage error "no change set given and the working copy has none".
Result<std::string> change_set_or_current(const CommandContext& ctx,
                                          const std::optional<std::string>& given,
                                          const RecordedChangeSet& recorded_change_set);

}  // namespace wick
