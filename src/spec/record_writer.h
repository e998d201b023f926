// Writing spec records back as JSON objects, members in key order, through
// their tables: unset optional values and empty lists and maps are left out
// unless the table says otherwise; no writer fails.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "core/json.h"
#include "spec/record_table.h"

namespace wick {

template <SpecRecord R>
Json serialize_record(const R& record) {
  return write_spec_value<R>(record);
}

}  // namespace wick
