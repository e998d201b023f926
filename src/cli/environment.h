// What the run's environment says about locations and credentials,
// captured once at start. Paths are kept as the variables give them; a
// relative one is read from the run's working directory (located_in).
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "core/env_lookup.h"

namespace wick {

struct Environment {
  std::filesystem::path config_path;
  // False when the configuration path is only the relative fallback (no
  // WICKCTL_CONFIG, no XDG_CONFIG_HOME, no HOME): it may be read, but a
  // token is never written under the working directory.
  bool config_path_writable = true;
  std::filesystem::path cache_dir;
  // WICKCTL_SERVER and WICKCTL_TOKEN: set only when non-empty valid UTF-8.
  std::optional<std::string> server;
  std::optional<std::string> token;
  // WICKCTL_CA_CERT: set when non-empty, whatever its encoding.
  std::optional<std::filesystem::path> ca_cert;
  std::chrono::milliseconds poll_interval{2000};
};

// The process environment: the lookup of the program started as a process.
std::optional<std::string> process_env(const char* name);

Environment capture_environment(const EnvLookup& env);

// WICKCTL_CONFIG; else $XDG_CONFIG_HOME/wickctl/config.toml; else
// $HOME/.config/wickctl/config.toml. An empty XDG variable counts as unset.
std::filesystem::path config_path(const EnvLookup& env);
// $XDG_CACHE_HOME/wickctl, else $HOME/.cache/wickctl.
std::filesystem::path cache_dir(const EnvLookup& env);

// Where a path taken from the environment lies for a run started in `cwd`:
// a relative path below `cwd`, the way the run's own opening of it would
// find it; an absolute or empty one as it is.
std::filesystem::path located_in(const std::filesystem::path& cwd, const std::filesystem::path& path);

}  // namespace wick
