// The failure of a plug-in operation: creating the runtime, compiling or
// loading a module, running it, or reading its answer.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

#include "core/error.h"
#include "plugin/module_id.h"

namespace wick {

class PluginError : public ErrorCause {
 public:
  // In the order in which the variants are listed everywhere.
  enum class Kind {
    Compile,
    NotLoaded,
    Instantiate,
    Timeout,
    OutOfFuel,
    Exit,
    Trap,
    InvalidRequest,
    Rejected,
    Response,
    Cache,
  };

  static PluginError compile(std::string message);
  static PluginError not_loaded(const ModuleId& id);
  static PluginError instantiate(std::string message);
  static PluginError timeout(std::chrono::nanoseconds time_limit);
  static PluginError out_of_fuel();
  static PluginError exit(std::int32_t code, std::string stderr_output);
  static PluginError trap(std::string message, std::string stderr_output);
  static PluginError invalid_request(std::string message);
  static PluginError rejected(std::string message);
  static PluginError response(std::string message);
  static PluginError cache(std::filesystem::path path, std::error_code source);

  Kind kind() const { return kind_; }
  // The message of Compile, Instantiate, Trap, InvalidRequest, Rejected and
  // Response.
  const std::string& text() const { return text_; }
  const ModuleId& id() const { return id_; }
  std::chrono::nanoseconds time_limit() const { return time_limit_; }
  std::int32_t code() const { return code_; }
  // What the module wrote to standard error (Exit, Trap).
  const std::string& stderr_output() const { return stderr_; }
  const std::filesystem::path& path() const { return path_; }
  std::error_code source() const { return source_; }

  // The display text ("compiling the module: {}", ...).
  // None: the display text of Cache already ends with its I/O error.
  std::vector<std::string> causes() const override;
  std::string message() const override;

 private:
  explicit PluginError(Kind kind) : kind_(kind) {}

  Kind kind_;
  std::string text_;
  ModuleId id_;
  std::chrono::nanoseconds time_limit_{0};
  std::int32_t code_ = 0;
  std::string stderr_;
  std::filesystem::path path_;
  std::error_code source_;
};

// The Error value carrying `e` as its typed cause.
inline Error plugin_error(PluginError e) { return Error(std::move(e)); }

// A duration in its compact form: the largest of s, ms, µs, ns in which it
// is at least 1, with the fraction up to its last non-zero digit ("5s",
// "1.5ms", "0ns").
std::string compact_duration(std::chrono::nanoseconds d);

}  // namespace wick
