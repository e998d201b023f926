// `journey import-chrome`: a Chrome Recorder recording converted into a
// journey file of the working copy (or of the current directory outside
// one), with the import's warnings.
#pragma once

#include "commands/journey/journey_family.h"
#include "core/error.h"

namespace wick {

struct CommandContext;

// Reads and parses the recording, converts it, writes the file and reports
// it. Inside a working copy the write goes through its journal under its
// lock. A file already there is replaced when the base revision keeps its
// content or it holds exactly what an earlier import under the same NAME
// wrote ("replaces {}" in the report); one changed by hand is refused.
// Nothing is written when an earlier step fails; only a bad --selector is
// a usage error.
Result<int> run_journey_import_chrome(const CommandContext& ctx, const JourneyImportChrome& command);

}  // namespace wick
