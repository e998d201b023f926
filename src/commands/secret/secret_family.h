// The `secret` command family: secrets' metadata, new values from standard
// input or a file, disabled versions and the delivery audit. No subcommand
// ever prints a value.
#pragma once

#include <any>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "core/error.h"

namespace wick {

struct CommandDef;
class Matches;
struct CommandContext;

struct SecretList {
  std::optional<std::string> owner;
  bool unset = false;
};
struct SecretShow {
  std::string name;
};
struct SecretSet {
  std::string name;
  std::optional<std::string> from_file;
  std::optional<std::string> message;
};
struct SecretDisable {
  std::string name;
  std::int64_t version = 0;
};
struct SecretDeliveries {
  std::string name;
};
using SecretCommand = std::variant<SecretList, SecretShow, SecretSet, SecretDisable, SecretDeliveries>;

void augment_secret_command(CommandDef& command);
// A SecretCommand record.
Result<std::any> read_secret_command(const Matches& matches);
Result<int> run_secret_command(const CommandContext& ctx, const std::any& command);

}  // namespace wick
