#include "output/diagnostic_text.h"

#include <string>
#include <vector>

#include "core/shown_text.h"
#include "core/text.h"
#include "output/indented_lines.h"

namespace wick {
namespace {

// A message made of lines keeps them, each further one under the line it
// continues; a long one shows its start, as a one-line text does.
std::string shown_lines(std::string_view message) {
  return continued_lines(shown_start(message), kDiagnosticContinuation) + shown_rest(message);
}

// "{file}:{line}", "{path}", "[{host}]", "[{agent_kind} {agent_version}]":
// each part that is there; a line means nothing without its file.
std::vector<std::string> location_parts(const DiagnosticMembers& m) {
  std::vector<std::string> parts;
  if (m.file) parts.push_back(shown_text(*m.file) + (m.line ? ":" + std::to_string(*m.line) : ""));
  if (m.path) parts.push_back(shown_text(*m.path));
  if (m.host) parts.push_back("[" + shown_text(*m.host) + "]");
  if (m.agent_kind && m.agent_version) {
    parts.push_back("[" + shown_text(*m.agent_kind) + " " + shown_text(*m.agent_version) + "]");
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
  if (m.message) tail.push_back(shown_lines(*m.message));
  if (m.code) tail.push_back("(" + shown_text(*m.code) + ")");
  std::string text = joined(head, " ");
  if (!location.empty() && !tail.empty()) text += ":";
  if (!text.empty() && !tail.empty()) text += " ";
  return text + joined(tail, " ");
}

}  // namespace

std::string format_diagnostic(const Diagnostic& d) {
  std::string location;
  if (d.file) {
    location = shown_text(*d.file);
    // A line means nothing without its file.
    if (d.line) location += ":" + std::to_string(*d.line);
  }
  if (d.path) {
    if (!location.empty()) location += ' ';
    location += shown_text(*d.path);
  }
  if (d.host) location += " [" + shown_text(*d.host) + "]";
  if (d.agent_kind && d.agent_version) {
    location += " [" + shown_text(*d.agent_kind) + " " + shown_text(*d.agent_version) + "]";
  }

  std::string out = std::string(severity_name(d.severity)) + " [" + std::string(level_name(d.level)) + "] ";
  if (!location.empty()) out += location + ": ";
  out += shown_lines(d.message) + " (" + shown_text(d.code) + ")";
  return out;
}

std::string format_unreadable_diagnostic(const UnreadableDiagnostic& unreadable) {
  std::string line = "unreadable " + unreadable.which + ": " + shown_text(unreadable.reason);
  if (unreadable.members != DiagnosticMembers{}) line += "; it reads: " + members_text(unreadable.members);
  return line;
}

}  // namespace wick
