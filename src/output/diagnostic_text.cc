#include "output/diagnostic_text.h"

#include "output/indented_lines.h"
#include "output/terminal_text.h"

namespace wick {

std::string format_diagnostic(const Diagnostic& d) {
  std::string location;
  if (d.file) {
    location = single_line(*d.file);
    // A line means nothing without its file.
    if (d.line) location += ":" + std::to_string(*d.line);
  }
  if (d.path) {
    if (!location.empty()) location += ' ';
    location += single_line(*d.path);
  }
  if (d.host) location += " [" + single_line(*d.host) + "]";
  if (d.agent_kind && d.agent_version) {
    location += " [" + single_line(*d.agent_kind) + " " + single_line(*d.agent_version) + "]";
  }

  std::string out = std::string(severity_name(d.severity)) + " [" + std::string(level_name(d.level)) + "] ";
  if (!location.empty()) out += location + ": ";
  out += continued_lines(d.message, kDiagnosticContinuation) + " (" + single_line(d.code) + ")";
  return out;
}

std::string format_unreadable_diagnostic(const UnreadableDiagnostic& unreadable) {
  return "unreadable " + unreadable.which + ": " + single_line(unreadable.reason);
}

}  // namespace wick
