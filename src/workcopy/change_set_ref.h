// The reference to a change set that the working copy keeps in base.json.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/error.h"
#include "core/json_fwd.h"
#include "core/text_cause.h"

namespace wick {

struct ChangeSetRef {
  std::string id;
  std::int64_t number = 0;  // shown as "CS-{}"
  std::optional<std::string> state;

  bool operator==(const ChangeSetRef&) const = default;
};

// The failure of reading a recorded change set whose id names no object
// ("." or ".."): a request naming it would go to the collection or its
// parent. Its message is the reader's ("invalid value: ...").
using ChangeSetIdRefused = TextCause<struct ChangeSetIdRefusedTag>;

// {"id": ..., "number": ...}, with "state" only when present.
Json write_change_set_ref(const ChangeSetRef& ref);

// Reads the `change_set` value of base.json from the JSON text that starts
// with it (text after the value is left alone): null gives nullopt; an object
// (members in any order, unknown ones skipped, none repeated) or an array of
// id, number and optionally state gives the reference.
Result<std::optional<ChangeSetRef>> read_change_set_ref(std::string_view json_text);

// Reads a signed 64-bit integer from the JSON text that starts with it.
Result<std::int64_t> read_base_info_number(std::string_view json_text);

}  // namespace wick
