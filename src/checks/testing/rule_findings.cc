/*
 * Builds spec documents from short TOML parts and turns diagnostics into comparable lines.
 * rule_findings parses the text, reads the document and runs the rules on it, and an error in
 * either reading step becomes a single line instead of findings.
 */
#include "checks/testing/rule_findings.h"

#include "checks/spec_rules.h"
#include "core/json.h"
#include "spec/spec_document.h"
#include "spec/toml_reader.h"

namespace wick::testing {

std::string spec_text(std::string_view kind, std::string_view name, std::string_view spec_body) {
  // The parts are inserted without escaping. Bare keys in spec_body fall under [spec], so they
  // must come before its first table header.
  return "apiVersion = \"v1\"\nkind = \"" + std::string(kind) + "\"\n[metadata]\nname = \"" + std::string(name) +
         "\"\nowner = \"team\"\n[spec]\n" + std::string(spec_body) + "\n";
}

std::string finding_line(const Diagnostic& d) { return d.code + "|" + d.path.value_or("-") + "|" + d.message; }

std::vector<std::string> finding_lines(const std::vector<Diagnostic>& diagnostics) {
  std::vector<std::string> lines;
  for (const Diagnostic& d : diagnostics) lines.push_back(finding_line(d));
  return lines;
}

std::vector<std::string> rule_findings(std::string_view path, std::string_view toml) {
  Result<Json> value = read_spec_toml(toml);
  if (!value) return {"unread: " + value.error().to_string()};
  Result<SpecDocument> document = read_spec_document(*value);
  if (!document) return {"unread: " + document.error().to_string()};
  std::vector<Diagnostic> findings = check_spec_rules(path, *document);
  for (const Diagnostic& d : findings) {
    // These fields do not appear in the lines, so a wrong one would go unnoticed. One mismatch
    // replaces the whole result and makes the comparison fail.
    if (d.file != std::string(path) || d.level != Level::Syntax || d.severity != Severity::Error || d.line) {
      return {"malformed finding: " + finding_line(d)};
    }
  }
  return finding_lines(findings);
}

}  // namespace wick::testing
