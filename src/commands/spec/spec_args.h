// The argument records of the working-copy commands: `spec pull`, `diff`,
// `log` and `restore`. `spec rules`, `status` and `rebase` take nothing.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace wick {

struct PullArgs {
  std::optional<std::filesystem::path> dir;
  std::optional<std::int64_t> revision;
};

struct SpecRules {};

// The `spec` subcommand given, in grammar order.
using SpecCommand = std::variant<PullArgs, SpecRules>;

struct DiffArgs {
  std::vector<std::string> paths;
  bool stat = false;
};

struct LogArgs {
  std::optional<std::string> path;
  std::int64_t limit = 20;
};

struct RestoreArgs {
  std::int64_t revision = 0;
  std::vector<std::string> paths;
};

}  // namespace wick
