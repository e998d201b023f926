// How every offline check fills a Diagnostic, and the small builders the
// checks make and collect their findings with. An offline finding is always
// level syntax, severity error; only TOML syntax errors carry a line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/diagnostic.h"

namespace wick {

// code and message with `file` set; `path` and `line` unset.
Diagnostic new_diagnostic(std::string code, std::string message, std::string file);

// The same record from borrowed texts, which it copies.
Diagnostic new_diagnostic_in_file(std::string_view code, std::string_view message, std::string_view file);

// Level syntax with the given severity; `file`, `path` and `line` unset.
Diagnostic make_diagnostic(Severity severity, std::string code, std::string message);

Diagnostic with_diagnostic_path(Diagnostic diagnostic, std::string path);

void push_diagnostic(std::vector<Diagnostic>& diagnostics, Diagnostic diagnostic);

// The common case of the checks: a finding at a key path (none when `path`
// is empty) appended to `diagnostics`.
void add_finding(std::vector<Diagnostic>& diagnostics, std::string_view file, std::string_view code,
                 std::string message, std::string_view path);

// The key path of an instance: spec.instances."inputs.cpu". Instance keys
// hold dots themselves, so the key is written in quoted form.
std::string instance_key_path(std::string_view key);

}  // namespace wick
