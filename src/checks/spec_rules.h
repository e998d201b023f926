// The offline rule pass over one spec document: the rules every document
// shares (name, owner, directory, labels), then the rules of its kind.
#pragma once

#include <string_view>
#include <vector>

#include "core/diagnostic.h"
#include "core/spec_kind.h"

namespace wick {

struct SpecDocument;

// The directory of the spec tree a kind lives under, with its final '/'.
std::string_view spec_kind_directory(SpecKind kind);

// Every finding, in the order the rules found them; empty when the document
// passes. `path` is the file's spec path.
std::vector<Diagnostic> check_spec_rules(std::string_view path, const SpecDocument& document);

}  // namespace wick
