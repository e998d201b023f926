/*
 * Turns environment lookups into one Environment, through an EnvLookup so that a caller can supply
 * its own variables. capture_environment takes the paths from config_path and cache_dir, which
 * share the fallback in base_dir, and passes the server and token through utf8_setting. Whether a
 * path exists is not checked here.
 */
#include "cli/environment.h"

#include <cstdlib>

#include "core/unicode.h"

namespace wick {
namespace {

// The XDG variable when set and not empty (the XDG convention), else HOME
// joined with `home_dir` (the empty path when HOME is unset).
std::filesystem::path base_dir(const EnvLookup& env, const char* xdg, const char* home_dir) {
  if (auto value = env(xdg); value && !value->empty()) return *value;
  std::filesystem::path home = env("HOME").value_or("");
  return home / home_dir;
}

std::optional<std::string> utf8_setting(const EnvLookup& env, const char* name) {
  auto value = env(name);
  if (!value || value->empty() || !is_valid_utf8(*value)) return std::nullopt;
  return value;
}

}  // namespace

std::optional<std::string> process_env(const char* name) {
  const char* value = std::getenv(name);
  // An unset variable gives nullopt and one set to nothing gives an empty string; config_path
  // tells the two apart.
  if (!value) return std::nullopt;
  return std::string(value);
}

std::filesystem::path config_path(const EnvLookup& env) {
  if (auto value = env("WICKCTL_CONFIG")) return *value;
  return base_dir(env, "XDG_CONFIG_HOME", ".config") / "wickctl" / "config.toml";
}

std::filesystem::path cache_dir(const EnvLookup& env) { return base_dir(env, "XDG_CACHE_HOME", ".cache") / "wickctl"; }

Environment capture_environment(const EnvLookup& env) {
  Environment out;
  out.config_path = config_path(env);
  auto xdg = env("XDG_CONFIG_HOME");
  auto home = env("HOME");
  // Must follow the branches of config_path: an empty WICKCTL_CONFIG counts as given, an empty
  // XDG_CONFIG_HOME or HOME does not.
  out.config_path_writable = env("WICKCTL_CONFIG").has_value() || (xdg && !xdg->empty()) || (home && !home->empty());
  out.cache_dir = cache_dir(env);
  out.server = utf8_setting(env, "WICKCTL_SERVER");
  out.token = utf8_setting(env, "WICKCTL_TOKEN");
  if (auto ca = env("WICKCTL_CA_CERT"); ca && !ca->empty()) out.ca_cert = std::filesystem::path(*ca);
  return out;
}

std::filesystem::path located_in(const std::filesystem::path& cwd, const std::filesystem::path& path) {
  return path.empty() || path.is_absolute() ? path : cwd / path;
}

}  // namespace wick
