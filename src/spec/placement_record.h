// The record of Placement documents: pick `count` hosts among those `among`
// selects, spread over the values of the label key `spread`.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "core/error.h"
#include "core/json.h"
#include "core/selector.h"
#include "spec/record_table.h"
#include "spec/selector_value.h"

namespace wick {

struct Placement {
  Selector among;
  std::uint32_t count = 0;
  std::optional<std::string> spread;
  std::map<std::string, std::string> label;
  std::optional<std::string> grace;
  friend bool operator==(const Placement&, const Placement&) = default;
};
const RecordTable& record_table(RecordTag<Placement>);

// Entry: a failure carries a SpecReadError (record_reader.h).
Result<Placement> deserialize_placement(Json value);
Json serialize_placement(const Placement& placement);

}  // namespace wick
