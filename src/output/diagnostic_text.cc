#include "output/diagnostic_text.h"

namespace wick {

std::string format_diagnostic(const Diagnostic& d) {
  std::string location;
  if (d.file) {
    location = *d.file;
    // A line means nothing without its file.
    if (d.line) location += ":" + std::to_string(*d.line);
  }
  if (d.path) {
    if (!location.empty()) location += ' ';
    location += *d.path;
  }
  if (d.host) location += " [" + *d.host + "]";
  if (d.agent_kind && d.agent_version) location += " [" + *d.agent_kind + " " + *d.agent_version + "]";

  std::string out = std::string(severity_name(d.severity)) + " [" + std::string(level_name(d.level)) + "] ";
  if (!location.empty()) out += location + ": ";
  out += d.message + " (" + d.code + ")";
  return out;
}

}  // namespace wick
