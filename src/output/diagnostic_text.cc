#include "output/diagnostic_text.h"

#include <string>
#include <vector>

#include "core/text.h"
#include "output/indented_lines.h"
#include "output/terminal_text.h"

namespace wick {
namespace {

// "{file}:{line}", "{path}", "[{host}]", "[{agent_kind} {agent_version}]":
// each part that is there; a line means nothing without its file.
std::vector<std::string> location_parts(const DiagnosticMembers& m) {
  std::vector<std::string> parts;
  if (m.file) parts.push_back(single_line(*m.file) + (m.line ? ":" + std::to_string(*m.line) : ""));
  if (m.path) parts.push_back(single_line(*m.path));
  if (m.host) parts.push_back("[" + single_line(*m.host) + "]");
  if (m.agent_kind && m.agent_version) {
    parts.push_back("[" + single_line(*m.agent_kind) + " " + single_line(*m.agent_version) + "]");
  }
  return parts;
}

std::string members_text(const DiagnosticMembers& m) {
  std::vector<std::string> head;
  if (m.severity) head.emplace_back(severity_name(*m.severity));
  if (m.level) head.push_back("[" + std::string(level_name(*m.level)) + "]");
  const std::vector<std::string> location = location_parts(m);
  head.insert(head.end(), location.begin(), location.end());
  std::vector<std::string> tail;
  if (m.message) tail.push_back(continued_lines(*m.message, kDiagnosticContinuation));
  if (m.code) tail.push_back("(" + single_line(*m.code) + ")");
  std::string text = joined(head, " ");
  if (!location.empty() && !tail.empty()) text += ":";
  if (!text.empty() && !tail.empty()) text += " ";
  return text + joined(tail, " ");
}

}  // namespace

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
  std::string line = "unreadable " + unreadable.which + ": " + single_line(unreadable.reason);
  if (unreadable.members != DiagnosticMembers{}) line += "; it reads: " + members_text(unreadable.members);
  return line;
}

}  // namespace wick
