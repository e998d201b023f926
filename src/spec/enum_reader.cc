/*
 * Finds the position of a variant name in a list, for a plain string or for an object whose single
 * member has that name and null content; both forms go through match_variant, and the tracked
 * reader hands each error to `refused` together with the position.
 */
#include "spec/enum_reader.h"

#include <utility>

#include "core/json.h"
#include "spec/read_messages.h"

namespace wick {
namespace {}  // namespace

Result<std::size_t> match_variant(std::string_view name, std::span<const std::string_view> names) {
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == name) return i;
  }
  return unknown_variant(name, names);
}

Result<std::size_t> read_enum_index_tracked(Json&& value, std::span<const std::string_view> names,
                                            const ReadPosition& at, PathRecorder& recorder) {
  if (value.is_string()) {
    auto index = match_variant(value.get_ref<const std::string&>(), names);
    if (!index) return refused(std::move(index).error(), at, recorder);
    return index;
  }
  if (!value.is_object()) return refused(invalid_type(value, "string or map"), at, recorder);

  // The object form: the size is judged before any name is matched.
  auto& members = value.get_ref<Json::object_t&>();
  // The dereference of begin() below relies on this check, as an empty object has no first member.
  if (members.size() != 1) {
    return refused(invalid_value("map", "map with a single key"), at, recorder);
  }
  auto& [name, content] = *members.begin();
  auto index = match_variant(name, names);
  if (!index) return refused(std::move(index).error(), at, recorder);
  if (!content.is_null()) {
    // For `{"low": {}}` the error is reported below `low`, not at the enumeration itself.
    ReadPosition variant = at.variant(name);
    recorder.record(variant);
    return refused(invalid_type(content, "unit"), at, recorder);
  }
  return index;
}

}  // namespace wick
