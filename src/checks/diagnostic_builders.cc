/*
 * Fills Diagnostic records in layers: make_diagnostic sets level, severity and texts,
 * new_diagnostic fixes the severity to error and adds the file, and add_finding puts a key path on
 * top and appends the result to the caller's list. Records pass by value and are moved along, so
 * the list is the one argument that gets changed.
 */
#include "checks/diagnostic_builders.h"

#include <utility>

#include "core/unicode.h"

namespace wick {

Diagnostic new_diagnostic(std::string code, std::string message, std::string file) {
  Diagnostic diagnostic = make_diagnostic(Severity::Error, std::move(code), std::move(message));
  diagnostic.file = std::move(file);
  return diagnostic;
}

Diagnostic new_diagnostic_in_file(std::string_view code, std::string_view message, std::string_view file) {
  return new_diagnostic(std::string(code), std::string(message), std::string(file));
}

Diagnostic make_diagnostic(Severity severity, std::string code, std::string message) {
  Diagnostic diagnostic;
  diagnostic.level = Level::Syntax;
  diagnostic.severity = severity;
  diagnostic.code = std::move(code);
  diagnostic.message = std::move(message);
  return diagnostic;
}

Diagnostic with_diagnostic_path(Diagnostic diagnostic, std::string path) {
  diagnostic.path = std::move(path);
  return diagnostic;
}

void push_diagnostic(std::vector<Diagnostic>& diagnostics, Diagnostic diagnostic) {
  diagnostics.push_back(std::move(diagnostic));
}

void add_finding(std::vector<Diagnostic>& diagnostics, std::string_view file, std::string_view code,
                 std::string message, std::string_view path) {
  Diagnostic diagnostic = new_diagnostic(std::string(code), std::move(message), std::string(file));
  // An empty path must stay unset rather than become a set but empty string, since the two compare
  // as different.
  if (!path.empty()) diagnostic = with_diagnostic_path(std::move(diagnostic), std::string(path));
  push_diagnostic(diagnostics, std::move(diagnostic));
}

// Quoting also escapes: the key a"b gives spec.instances."a\"b".
std::string instance_key_path(std::string_view key) { return "spec.instances." + quoted(key); }

}  // namespace wick
