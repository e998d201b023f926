// The `import` command family: existing agent configs (Telegraf, Vector,
// Logstash, Hiera data, Beats) turned into layers of the working copy.
#pragma once

#include <any>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/error.h"
#include "importers/beats/beat_kind.h"

namespace wick {

struct CommandDef;
class Matches;
struct CommandContext;

// The options most subcommands share.
struct SharedImportArgs {
  std::string owner = "admins";
  std::optional<std::string> selector;
  std::int64_t precedence = 400;
  std::string prefix = "layers/imported";
};

struct ImportTelegraf {
  std::string dir;
  std::optional<std::string> local;
  SharedImportArgs shared;
};
struct ImportVector {
  std::string path;
  SharedImportArgs shared;
};
struct ImportLogstash {
  std::string path;
  SharedImportArgs shared;
  bool escapes = false;
};
struct ImportHiera {
  std::string dir;
  std::string owner = "admins";
  std::string prefix = "layers/hiera";
  std::vector<std::string> facts;
};
// `import filebeat` and `import winlogbeat`, told apart by `kind`.
struct ImportBeats {
  BeatKind kind = BeatKind::Filebeat;
  std::string path;
  SharedImportArgs shared;
};
using ImportCommand = std::variant<ImportTelegraf, ImportVector, ImportLogstash, ImportHiera, ImportBeats>;

void augment_import_command(CommandDef& command);
// An ImportCommand record.
Result<std::any> read_import_command(const Matches& matches);
Result<int> run_import_command(const CommandContext& ctx, const std::any& args);

}  // namespace wick
