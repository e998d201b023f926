// Test helpers: spec documents from short TOML snippets, and the findings of
// the checks as "code|path|message" lines ("-" for no key path).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/diagnostic.h"

namespace wick::testing {

// A whole spec file: apiVersion, kind, metadata (name, owner "team") and
// [spec] followed by `spec_body`.
std::string spec_text(std::string_view kind, std::string_view name, std::string_view spec_body);

std::string finding_line(const Diagnostic& diagnostic);
std::vector<std::string> finding_lines(const std::vector<Diagnostic>& diagnostics);

// The findings of check_spec_rules on the document of `toml`, in rule order;
// a document that does not read gives the one line "unread: <error>".
std::vector<std::string> rule_findings(std::string_view path, std::string_view toml);

}  // namespace wick::testing
