// Selector fields of spec records: only the object form is read (any other
// value, text and null included, fails with "selector must be a table"), and
// a failure is recorded at the selector's own key, never inside it.
#pragma once

#include "core/error.h"
#include "core/json.h"
#include "core/selector.h"
#include "spec/read_path.h"
#include "spec/record_table.h"

namespace wick {

// Reads the whole value as any JSON value, then converts it with
// label_selector_from_table; the conversion's message is the error, recorded
// at `at`.
Result<Selector> deserialize_selector_tracked(Json&& value, const ReadPosition& at, PathRecorder& recorder);

template <>
struct SpecValue<Selector> {
  static Result<Selector> read(Json&& v, const ReadPosition& at, PathRecorder& r) {
    return deserialize_selector_tracked(std::move(v), at, r);
  }
  static Json write(const Selector& selector) { return serialize_selector_json(selector); }
};

}  // namespace wick
