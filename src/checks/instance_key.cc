/*
 * Decides whether an instance key fits an agent kind by splitting it at its dots and testing the
 * segments from the left. check_instance_key looks the section up in the table of
 * instance_sections, hands settings keys to check_settings_key, and then applies either the
 * elastic-agent form or the general plugin form. The first mismatch ends the check, so a key
 * yields at most one message.
 */
#include "checks/instance_key.h"

#include <array>

#include "core/text.h"
#include "core/unicode.h"

namespace wick {
namespace {

bool lower_digit_underscore(char c) { return is_ascii_lower(c) || is_ascii_digit(c) || c == '_'; }

bool made_of(std::string_view text, bool allow_dash) {
  // Refusing empty text is what catches doubled and trailing dots, as in "inputs..x" and
  // "settings.agent.".
  if (text.empty()) return false;
  for (char c : text) {
    if (!lower_digit_underscore(c) && !(allow_dash && c == '-')) return false;
  }
  return true;
}

std::string joined(const std::vector<std::string_view>& parts) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += ", ";
    out += parts[i];
  }
  return out;
}

// The second segment of a settings instance: "agent", or "global" for vector.
std::string_view settings_segment(AgentKind kind) { return kind == AgentKind::Vector ? "global" : "agent"; }

std::optional<std::string> check_settings_key(AgentKind kind, std::string_view key,
                                              const std::vector<std::string_view>& segments) {
  bool ok = segments.size() >= 2 && segments[1] == settings_segment(kind);
  // Testing `ok` in the loop condition keeps a later good part from overwriting an earlier
  // failure.
  for (std::size_t i = 2; ok && i < segments.size(); ++i) ok = made_of(segments[i], false);
  if (ok) return std::nullopt;
  return "instance key " + quoted(key) + ": settings keys are settings." + std::string(settings_segment(kind)) +
         "[.<part>]";
}

}  // namespace

const std::vector<std::string_view>& instance_sections(AgentKind kind) {
  // Indexed by the value of AgentKind, so the rows must keep the order of its enumerators, and a
  // new kind needs a row of its own. The table is static because callers get a reference into it.
  static const std::array<std::vector<std::string_view>, 5> kSections = {{
      {"inputs", "outputs", "processors", "aggregators", "secretstores", "settings"},
      {"inputs", "settings"},
      {},
      {"sources", "transforms", "sinks", "enrichment_tables", "settings"},
      {"input", "filter", "output"},
  }};
  return kSections[static_cast<std::size_t>(kind)];
}

std::optional<std::string> check_instance_key(AgentKind kind, std::string_view key) {
  const std::vector<std::string_view> segments = split_text(key, '.');
  const std::vector<std::string_view>& sections = instance_sections(kind);
  bool known = false;
  for (std::string_view section : sections) known = known || section == segments[0];
  if (!known) {
    return "instance key " + quoted(key) + ": section must be one of " + joined(sections);
  }
  // Runs after the section test, so a kind without settings, such as Logstash, reports the section
  // instead.
  if (segments[0] == "settings") return check_settings_key(kind, key, segments);
  if (kind == AgentKind::ElasticAgent) {
    if (segments.size() == 2 && made_of(segments[1], true)) return std::nullopt;
    return "instance key " + quoted(key) + ": elastic-agent inputs are inputs.<id>";
  }
  // A dash is allowed in the name but not in the plugin: "inputs.cpu.main-1" passes,
  // "inputs.cpu-x" does not.
  bool plugin_ok = segments.size() >= 2 && made_of(segments[1], false);
  if (plugin_ok && (segments.size() == 2 || (segments.size() == 3 && made_of(segments[2], true)))) {
    return std::nullopt;
  }
  return "instance key " + quoted(key) + " must be <section>.<plugin>[.<name>]";
}

}  // namespace wick
