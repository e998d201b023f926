// The configuration file of named contexts (`config.toml`) and the choice
// of server, token and CA file for one run.
#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "cli/environment.h"
#include "core/error.h"

namespace wick {

// One context: where the server is and how to authenticate to it.
struct Ctx {
  std::string server;
  std::string token;
  // Extra trusted CA certificates (PEM) for this server.
  std::optional<std::filesystem::path> ca_cert;

  bool operator==(const Ctx&) const = default;
};

struct Config {
  // May name a context that `contexts` does not hold.
  std::optional<std::string> current;
  // Ordered by the bytes of the name.
  std::map<std::string, Ctx> contexts;

  bool operator==(const Config&) const = default;
};

// A configuration holds a few contexts; a larger file is refused.
inline constexpr std::size_t kConfigFileLimit = std::size_t{1} << 20;
// Tables and arrays nested deeper than this are refused: the file's own
// structure is three levels deep.
inline constexpr int kConfigDepthLimit = 32;

// The file at `path`, a relative one below `cwd` (the run's working
// directory). A missing file is an empty configuration; any other failure is
// an error under "reading {path}", the path as given.
Result<Config> load_config(const std::filesystem::path& path, const std::filesystem::path& cwd);
// The configuration read from TOML text.
Result<Config> parse_config(std::string_view text);
// The TOML text of the configuration: `current` when set, then one table
// per context in name order.
Result<std::string> config_text(const Config& config);
// Writes the file at `path`, a relative one below `cwd`, owner-only through
// a temporary file; a failure is under "writing {path}", the path as given.
Status save_config(const Config& config, const std::filesystem::path& path, const std::filesystem::path& cwd);
// save_config at the environment's configuration path, refused when there
// is no known location for it.
Status save_config(const Config& config, const Environment& env, const std::filesystem::path& cwd);

// Puts the context under the name, replacing one of that name whole, and
// makes it current.
void insert_context(Config& config, std::string name, Ctx ctx);

Error no_context_error(std::string_view name);

// The CA file of the run: WICKCTL_CA_CERT, else the chosen context's.
// Never fails, not even for an explicit name the file does not hold.
std::optional<std::filesystem::path> resolve_ca_cert(const Config& config,
                                                     const std::optional<std::string>& context_name,
                                                     const Environment& env);

struct ServerAndToken {
  std::optional<std::string> server;
  std::optional<std::string> token;
};

// Each of server and token: the environment's, else the chosen context's.
// An explicit context name that the file does not hold fails.
Result<ServerAndToken> resolve_server_and_token(const Config& config, const std::optional<std::string>& context_name,
                                                const Environment& env);

}  // namespace wick
