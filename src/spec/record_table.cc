#include "spec/record_table.h"

#include <cmath>
#include <utility>

#include "core/json.h"

namespace wick {

RecordTable::RecordTable(std::string_view type_name, std::vector<FieldSpec> fields)
    : type_name_(type_name),
      type_text_("struct " + std::string(type_name)),
      length_text_(struct_length_text(type_name, fields.size())),
      fields_(std::move(fields)) {
  keys_.reserve(fields_.size());
  for (const FieldSpec& f : fields_) keys_.push_back(f.key);
}

Json SpecValue<double>::write(double v) {
  if (!std::isfinite(v)) return Json();
  return Json(v);
}

namespace {

// The object form: members in key order, each key matched against the
// table, the first refusal ending the read; missing required keys are
// judged only after every member was read.
Status read_record_object(void* record, const RecordTable& table, Json::object_t& members, const ReadPosition& at,
                          PathRecorder& recorder) {
  const std::vector<FieldSpec>& fields = table.fields();
  std::vector<bool> seen(fields.size(), false);
  for (auto& [key, value] : members) {
    ReadPosition member = at.member(key);
    std::size_t index = 0;
    while (index < fields.size() && fields[index].key != key) ++index;
    if (index == fields.size()) {
      recorder.record(member);
      return unknown_field(key, table.keys());
    }
    WICK_TRY(fields[index].read(record, std::move(value), member, recorder));
    seen[index] = true;
  }
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (fields[i].required && !seen[i]) return missing_field(fields[i].key);
  }
  return {};
}

// The array form: field i from element i; a required field past the end
// fails with its own position, and elements left over after the last field
// fail with the length of the whole array.
Status read_record_array(void* record, const RecordTable& table, Json::array_t& elements, const ReadPosition& at,
                         PathRecorder& recorder) {
  const std::vector<FieldSpec>& fields = table.fields();
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i < elements.size()) {
      ReadPosition element = at.element(i);
      WICK_TRY(fields[i].read(record, std::move(elements[i]), element, recorder));
    } else if (fields[i].required) {
      return invalid_length(i, table.length_text());
    }
  }
  if (elements.size() > fields.size()) return too_many_elements(elements.size());
  return {};
}

}  // namespace

Status read_record_value(void* record, const RecordTable& table, Json&& value, const ReadPosition& at,
                         PathRecorder& recorder) {
  if (value.is_object()) {
    return read_record_object(record, table, value.get_ref<Json::object_t&>(), at, recorder);
  }
  if (value.is_array()) {
    return read_record_array(record, table, value.get_ref<Json::array_t&>(), at, recorder);
  }
  return invalid_type(value, table.type_text());
}

Json write_record_value(const void* record, const RecordTable& table) {
  Json object = Json::object();
  for (const FieldSpec& f : table.fields()) {
    if (f.omit && f.omit(record)) continue;
    object[std::string(f.key)] = f.write(record);
  }
  return object;
}

}  // namespace wick
