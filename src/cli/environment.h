// What the process environment says about locations and credentials,
// captured once at start.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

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

// Looks a variable up: its bytes, or nullopt when it is not set.
using EnvLookup = std::function<std::optional<std::string>(const char* name)>;

// The process environment.
std::optional<std::string> process_env(const char* name);

Environment capture_environment(const EnvLookup& env = process_env);

// WICKCTL_CONFIG; else $XDG_CONFIG_HOME/wickctl/config.toml; else
// $HOME/.config/wickctl/config.toml. An empty XDG variable counts as unset.
std::filesystem::path config_path(const EnvLookup& env = process_env);
// $XDG_CACHE_HOME/wickctl, else $HOME/.cache/wickctl.
std::filesystem::path cache_dir(const EnvLookup& env = process_env);

}  // namespace wick
