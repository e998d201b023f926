/*
 * Builds the failures of the plugin runtime and turns them into display text. Each factory fixes
 * the kind and fills just the fields that kind needs; the others keep their defaults. message()
 * later switches on the kind and formats those fields, so a factory and its case must agree on
 * which fields are set. Durations go through compact_duration, and a cache failure's error code is
 * put into words only when the text is asked for.
 */
#include "plugin/plugin_error.h"

#include <utility>

#include "core/io_error.h"

namespace wick {

PluginError PluginError::compile(std::string message) {
  PluginError e(Kind::Compile);
  e.text_ = std::move(message);
  return e;
}

PluginError PluginError::not_loaded(const ModuleId& id) {
  PluginError e(Kind::NotLoaded);
  e.id_ = id;
  return e;
}

PluginError PluginError::instantiate(std::string message) {
  PluginError e(Kind::Instantiate);
  e.text_ = std::move(message);
  return e;
}

PluginError PluginError::timeout(std::chrono::nanoseconds time_limit) {
  PluginError e(Kind::Timeout);
  e.time_limit_ = time_limit;
  return e;
}

PluginError PluginError::out_of_fuel() { return PluginError(Kind::OutOfFuel); }

PluginError PluginError::exit(std::int32_t code, std::string stderr_output) {
  PluginError e(Kind::Exit);
  e.code_ = code;
  e.stderr_ = std::move(stderr_output);
  return e;
}

PluginError PluginError::trap(std::string message, std::string stderr_output) {
  PluginError e(Kind::Trap);
  e.text_ = std::move(message);
  e.stderr_ = std::move(stderr_output);
  return e;
}

PluginError PluginError::invalid_request(std::string message) {
  PluginError e(Kind::InvalidRequest);
  e.text_ = std::move(message);
  return e;
}

PluginError PluginError::rejected(std::string message) {
  PluginError e(Kind::Rejected);
  e.text_ = std::move(message);
  return e;
}

PluginError PluginError::response(std::string message) {
  PluginError e(Kind::Response);
  e.text_ = std::move(message);
  return e;
}

PluginError PluginError::cache(std::filesystem::path path, std::error_code source) {
  PluginError e(Kind::Cache);
  e.path_ = std::move(path);
  e.source_ = source;
  return e;
}

std::string PluginError::message() const {
  switch (kind_) {
    case Kind::Compile:
      return "compiling the module: " + text_;
    case Kind::NotLoaded:
      return "module " + to_string(id_) + " is not loaded";
    case Kind::Instantiate:
      return "instantiating the module: " + text_;
    case Kind::Timeout:
      return "the module ran longer than " + compact_duration(time_limit_);
    case Kind::OutOfFuel:
      return "the module ran out of fuel";
    case Kind::Exit:
      return "the module exited with code " + std::to_string(code_) + ": " + stderr_;
    case Kind::Trap:
      return "the module trapped: " + text_ + "; stderr: " + stderr_;
    case Kind::InvalidRequest:
      return "invalid request: " + text_;
    // The caller's text stands alone here, with no prefix to say where it came from.
    case Kind::Rejected:
      return text_;
    case Kind::Response:
      return "invalid module response: " + text_;
    case Kind::Cache:
      return "module cache " + path_.string() + ": " + io_error_text(source_);
  }
  return {};
}

// The display text of Cache already ends with its source; a chain that
// repeated it would show the system's text twice.
std::vector<std::string> PluginError::causes() const { return {}; }

// Writes the duration in the largest unit that fits at least once, with an exact fraction and no
// trailing zeros: 1,050,000 ns gives "1.05ms". Negative durations count as zero.
std::string compact_duration(std::chrono::nanoseconds d) {
  struct Unit {
    const char* name;
    std::int64_t ns;
  };
  static constexpr Unit kUnits[] = {{"s", 1'000'000'000}, {"ms", 1'000'000}, {"µs", 1'000}, {"ns", 1}};
  std::int64_t total = d.count();
  if (total < 0) total = 0;
  for (const Unit& u : kUnits) {
    // Nanoseconds are exempt from the skip, so zero still finds a unit and gives "0ns".
    if (total < u.ns && u.ns != 1) continue;
    std::string out = std::to_string(total / u.ns);
    std::int64_t rest = total % u.ns;
    if (rest != 0) {
      std::string frac = std::to_string(rest);
      // Restores the leading zeros that to_string drops. For 1,050,000 ns the rest is 50000, and a
      // millisecond has six decimal places, so it becomes "050000", then "05" once stripped;
      // unpadded it would read 1.5ms.
      frac.insert(0, std::to_string(u.ns).size() - 1 - frac.size(), '0');
      while (frac.back() == '0') frac.pop_back();
      out += "." + frac;
    }
    return out + u.name;
  }
  return "0ns";
}

}  // namespace wick
