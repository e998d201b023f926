// The check of one spec file from end to end, offline: its path, its TOML
// text, the shape of its document and the rules of its kind. A file that
// passes comes back with its canonical text; one that fails, with its
// findings.
#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/diagnostic.h"
#include "spec/spec_document.h"

namespace wick {

// An accepted spec file.
struct SpecFile {
  SpecDocument document;
  std::string path;  // as the caller passed it
  std::string text;  // canonical TOML, with the source's comments
};

// Either the accepted file or a non-empty list of findings.
template <class T>
using Checked = std::variant<T, std::vector<Diagnostic>>;

// `path` is '/'-separated and relative to the root of the spec tree. Never
// throws: every refusal is a diagnostic. The path, TOML text and document
// stages each stop at their first problem; the rule findings come all at
// once, sorted by message.
Checked<SpecFile> load_spec_file(std::string_view path, std::string_view text);

// The canonical text of an accepted file, or load_spec_file's findings.
Checked<std::string> canonical_spec_text(std::string_view path, std::string_view text);

// 5 to 1024 bytes ending in ".toml"; relative; no empty or dot-led segment;
// no backslash or control character.
bool is_valid_spec_path(std::string_view path);

}  // namespace wick
