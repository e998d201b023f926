/*
 * Writes bare string lists and maps whole: an empty one gives [] or {}, since only a record's
 * table can leave values out.
 */
#include "spec/record_writer.h"

#include "core/json.h"

namespace wick {

Json serialize_string_list(const std::vector<std::string>& list) {
  return write_spec_value(list);
}

Json serialize_string_map(const std::map<std::string, std::string>& map) {
  return write_spec_value(map);
}

}  // namespace wick
