// The argument records of the `import` subcommands.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "importers/beats/beat_kind.h"

namespace wick {

// The options most subcommands share.
struct SharedImportArgs {
  std::string owner = "admins";
  std::optional<std::string> selector;
  std::int64_t precedence = 400;
  std::string prefix = "layers/imported";
};

struct ImportTelegrafArgs {
  std::string dir;
  std::optional<std::string> local;
  SharedImportArgs shared;
};

// Also the record of `import filebeat` and `import winlogbeat`.
struct ImportVectorArgs {
  std::string path;
  SharedImportArgs shared;
};

struct ImportLogstashArgs {
  std::string path;
  SharedImportArgs shared;
  bool escapes = false;
};

struct ImportHieraArgs {
  std::string dir;
  std::string owner = "admins";
  std::string prefix = "layers/hiera";
  std::vector<std::string> facts;
};

struct ImportBeatsArgs {
  BeatKind kind = BeatKind::Filebeat;
  ImportVectorArgs args;
};

using ImportCommand =
    std::variant<ImportTelegrafArgs, ImportVectorArgs, ImportLogstashArgs, ImportHieraArgs, ImportBeatsArgs>;

}  // namespace wick
