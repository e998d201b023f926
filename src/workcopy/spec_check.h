// What the working copy needs of the offline spec checks.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace wick {

// The canonical text of a file that passes every offline check; nullopt when
// the check reports diagnostics.
std::optional<std::string> canonical_text_if_valid(std::string_view path, std::string_view bytes);

// How many diagnostics the offline check reports for the file; 0 when it
// passes.
std::size_t spec_diagnostic_count(std::string_view path, std::string_view bytes);

// The spec-path rule.
bool is_spec_path(std::string_view path);

}  // namespace wick
