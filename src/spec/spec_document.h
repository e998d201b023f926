// One spec document, typed: the object of one spec file. Read from the JSON
// value of the file, and turned back into the JSON value the canonical
// writer writes (which decides the keys of the canonical text).
#pragma once

#include "core/error.h"
#include "core/json.h"
#include "core/spec_kind.h"
#include "spec/kind_spec.h"
#include "spec/metadata.h"

namespace wick {

// `apiVersion` is always "v1" and is not stored.
struct SpecDocument {
  SpecKind kind = SpecKind::Layer;
  Metadata metadata;
  KindSpec spec;
};

// Checks the top-level keys (apiVersion, kind, metadata, spec), reads the
// metadata and the spec of the kind; fails with the first problem.
Result<SpecDocument> read_spec_document(const Json& value);

Json document_to_value(const SpecDocument& document);

// The spec alone; each kind's writer leaves out what is unset or empty.
Json spec_to_value(const KindSpec& spec);

}  // namespace wick
