/*
 * Reads a selector in two steps, first as plain JSON and then through label_selector_from_table,
 * so that conversion errors are reported at the selector's key.
 */
#include "spec/selector_value.h"

#include <utility>

#include "core/json.h"
#include "spec/value_readers.h"

namespace wick {

Result<Selector> deserialize_selector_tracked(Json&& value, const ReadPosition& at, PathRecorder& recorder) {
  auto json = deserialize_json_value_tracked(std::move(value), at, recorder);
  if (!json) return std::move(json).error();
  auto selector = label_selector_from_table(*json);
  if (!selector) {
    recorder.record(at);
    // The place inside the selector survives only in this text, as in "selector: matchLabels.env
    // must be a string", where the recorded path is just "selector".
    return Error(selector.error().to_string());
  }
  return selector;
}

}  // namespace wick
