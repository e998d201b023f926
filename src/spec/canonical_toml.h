// The one canonical TOML form of a spec document. The text is written from
// the document's JSON value, not from its source, so two files holding the
// same document and the same comments give the same bytes.
#pragma once

#include <string>

#include "core/json_fwd.h"
#include "core/spec_kind.h"
#include "spec/source_comments.h"

namespace wick {

// The canonical text of `document` (an object with `apiVersion`, `kind`,
// `metadata` and `spec`), with `comments` put back by key path. Every line,
// the last included, ends with a line feed. Never fails.
std::string write_canonical_spec(const Json& document, SpecKind kind, const SourceComments& comments);

}  // namespace wick
