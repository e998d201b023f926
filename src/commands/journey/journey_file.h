// A journey file named on the command line, read and checked as a spec
// file before anything is sent to the server.
#pragma once

#include <filesystem>
#include <string>

#include "checks/spec_file.h"
#include "core/error.h"

namespace wick {

struct CommandContext;

struct JourneyFile {
  // The spec path the file is known by: relative to the working-copy root,
  // else "journeys/{file name}".
  std::string path;
  // The text exactly as read, comments and layout included.
  std::string content;
  // The accepted file; its document is a Journey.
  SpecFile spec;
};

// The spec path of `file` (already joined to the current directory): its
// path below `root` when it lies there, else "journeys/" and the final
// component of `typed`.
std::string journey_spec_path(const std::filesystem::path& file, const std::filesystem::path* root,
                              const std::string& typed);

// Fails with the read error ("{joined path}: {system error}"), a working
// copy error, "{typed}: {findings joined with "; "}", or the usage error
// "{typed} is a {kind}, not a Journey", in that order.
Result<JourneyFile> load_journey_file(const CommandContext& ctx, const std::string& typed);

}  // namespace wick
