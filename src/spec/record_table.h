// The declarative form of a spec record: a plain struct whose member
// initialisers are its defaults, and one RecordTable listing its keys in
// declared order with the member each fills, whether it is required, and its
// leave-out rule for writing.
//
//   const RecordTable& record_table(RecordTag<Viewport>) {
//     static const RecordTable table("Viewport", {
//         field<&Viewport::width>("width").required(),
//         field<&Viewport::height>("height").required(),
//     });
//     return table;
//   }
//
// The value kind of a key follows from the member's type: std::string (text),
// bool (flag), std::uint16_t, std::uint32_t, double (number), Json (any JSON
// value), Selector, an enumeration with EnumNames, a record with a
// record_table, std::optional<X>, std::vector<X> (list) and
// std::map<std::string, X> (map of text to X). SpecValue<T> reads and writes
// each kind; the generic engine (record_reader.h, write_spec_value) walks the
// tables.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/error.h"
#include "core/json.h"
#include "spec/enum_reader.h"
#include "spec/read_messages.h"
#include "spec/read_path.h"
#include "spec/value_readers.h"

namespace wick {

class RecordTable;

template <class R>
struct RecordTag {};

// A record type takes part by declaring, beside the struct,
//   const RecordTable& record_table(RecordTag<R>);
template <class R>
concept SpecRecord = requires {
  { record_table(RecordTag<R>{}) } -> std::same_as<const RecordTable&>;
};

// SpecValue<T>::read(Json&&, at, recorder) reads a T (recording deeper
// failures itself); SpecValue<T>::write(const T&) gives its JSON form.
template <class T>
struct SpecValue;

// The tracked read of a T at `at`: a refusal records `at` unless a deeper
// position was recorded first.
template <class T>
Result<T> read_tracked(Json&& value, const ReadPosition& at, PathRecorder& recorder) {
  if (auto error = depth_refusal(at)) {
    recorder.record(at);
    return std::move(*error);
  }
  auto result = SpecValue<T>::read(std::move(value), at, recorder);
  if (!result) recorder.record(at);
  return result;
}

// A value as JSON; a record as an object, members in key order, through its
// table: unset optional values and empty lists and maps are left out unless
// the table says otherwise. No writer fails.
template <class T>
Json write_spec_value(const T& value) {
  return SpecValue<T>::write(value);
}

// One key of a record.
struct FieldSpec {
  using ReadFn = Status (*)(void* record, Json&& value, const ReadPosition& at, PathRecorder& recorder);
  using WriteFn = Json (*)(const void* record);
  using OmitFn = std::function<bool(const void* record)>;

  std::string_view key;
  bool required = false;
  ReadFn read = nullptr;
  WriteFn write = nullptr;
  OmitFn omit;  // empty: always written
};

class RecordTable {
 public:
  RecordTable(std::string_view type_name, std::vector<FieldSpec> fields);

  std::string_view type_name() const { return type_name_; }
  // "struct Stage"
  const std::string& type_text() const { return type_text_; }
  // "struct Stage with 5 elements"
  const std::string& length_text() const { return length_text_; }
  const std::vector<FieldSpec>& fields() const { return fields_; }
  // The keys in declared order, as unknown-key messages list them.
  const std::vector<std::string_view>& keys() const { return keys_; }

 private:
  std::string_view type_name_;
  std::string type_text_;
  std::string length_text_;
  std::vector<FieldSpec> fields_;
  std::vector<std::string_view> keys_;
};

// The record-level read and write of a record through its table; `record`
// points to a default-constructed record of the table's type.
Status read_record_value(void* record, const RecordTable& table, Json&& value, const ReadPosition& at,
                         PathRecorder& recorder);
Json write_record_value(const void* record, const RecordTable& table);

namespace record_detail {

template <class M>
struct MemberOf;
template <class C, class T>
struct MemberOf<T C::*> {
  using Record = C;
  using Type = T;
};

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <class T>
struct IsCollection : std::false_type {};
template <class T>
struct IsCollection<std::vector<T>> : std::true_type {};
template <class T>
struct IsCollection<std::map<std::string, T>> : std::true_type {};

}  // namespace record_detail

// Builder of one FieldSpec; the default leave-out rule leaves out an unset
// optional value and an empty list or map and writes everything else.
template <auto Member>
class Field {
  using Record = typename record_detail::MemberOf<decltype(Member)>::Record;
  using Type = typename record_detail::MemberOf<decltype(Member)>::Type;

  static const Type& value_of(const void* record) { return static_cast<const Record*>(record)->*Member; }

 public:
  explicit Field(std::string_view key) {
    spec_.key = key;
    spec_.read = [](void* record, Json&& value, const ReadPosition& at, PathRecorder& recorder) -> Status {
      auto result = read_tracked<Type>(std::move(value), at, recorder);
      if (!result) return std::move(result).error();
      static_cast<Record*>(record)->*Member = std::move(result).value();
      return {};
    };
    spec_.write = [](const void* record) { return write_spec_value<Type>(value_of(record)); };
    if constexpr (record_detail::IsOptional<Type>::value) {
      spec_.omit = [](const void* record) { return !value_of(record).has_value(); };
    } else if constexpr (record_detail::IsCollection<Type>::value) {
      spec_.omit = [](const void* record) { return value_of(record).empty(); };
    }
  }

  Field required() && {
    spec_.required = true;
    return std::move(*this);
  }
  // Written also when empty.
  Field always_written() && {
    spec_.omit = nullptr;
    return std::move(*this);
  }
  // A flag written only when true.
  Field omit_false() && requires std::same_as<Type, bool> {
    spec_.omit = [](const void* record) { return !value_of(record); };
    return std::move(*this);
  }
  // Left out when `leave_out(record)` holds.
  Field omit_when(bool (*leave_out)(const Record&)) && {
    spec_.omit = [leave_out](const void* record) { return leave_out(*static_cast<const Record*>(record)); };
    return std::move(*this);
  }

  operator FieldSpec() const& { return spec_; }

 private:
  FieldSpec spec_;
};

template <auto Member>
Field<Member> field(std::string_view key) {
  return Field<Member>(key);
}

// ---- value kinds ----

template <>
struct SpecValue<std::string> {
  static Result<std::string> read(Json&& v, const ReadPosition& at, PathRecorder& r) {
    return read_string_tracked(std::move(v), at, r);
  }
  static Json write(const std::string& v) { return Json(v); }
};

template <>
struct SpecValue<bool> {
  static Result<bool> read(Json&& v, const ReadPosition& at, PathRecorder& r) {
    return read_bool_tracked(std::move(v), at, r);
  }
  static Json write(bool v) { return Json(v); }
};

template <>
struct SpecValue<std::uint16_t> {
  static Result<std::uint16_t> read(Json&& v, const ReadPosition& at, PathRecorder& r) {
    return track_u16_value(std::move(v), at, r);
  }
  static Json write(std::uint16_t v) { return Json(static_cast<std::uint64_t>(v)); }
};

template <>
struct SpecValue<std::uint32_t> {
  static Result<std::uint32_t> read(Json&& v, const ReadPosition& at, PathRecorder& r) {
    return read_u32_tracked(std::move(v), at, r);
  }
  static Json write(std::uint32_t v) { return Json(static_cast<std::uint64_t>(v)); }
};

// Written as a float also when whole; a value that is not finite as null.
template <>
struct SpecValue<double> {
  static Result<double> read(Json&& v, const ReadPosition& at, PathRecorder& r) {
    return read_f64_tracked(std::move(v), at, r);
  }
  static Json write(double v);
};

template <>
struct SpecValue<Json> {
  static Result<Json> read(Json&& v, const ReadPosition& at, PathRecorder& r) {
    return deserialize_json_value_tracked(std::move(v), at, r);
  }
  static Json write(const Json& v) { return v; }
};

// Null reads as absent; any other value is read as T at the same path.
template <class T>
struct SpecValue<std::optional<T>> {
  static Result<std::optional<T>> read(Json&& v, const ReadPosition& at, PathRecorder& r) {
    if (v.is_null()) return std::optional<T>();
    ReadPosition inner = at.optional();
    auto result = read_tracked<T>(std::move(v), inner, r);
    if (!result) return std::move(result).error();
    return std::optional<T>(std::move(result).value());
  }
  static Json write(const std::optional<T>& v) { return v ? write_spec_value<T>(*v) : Json(); }
};

// An array, each element at its index; anything else is "a sequence".
template <class T>
struct SpecValue<std::vector<T>> {
  static Result<std::vector<T>> read(Json&& v, const ReadPosition& at, PathRecorder& r) {
    if (!v.is_array()) return invalid_type(v, "a sequence");
    auto& elements = v.get_ref<Json::array_t&>();
    std::vector<T> list;
    list.reserve(elements.size());
    for (std::size_t i = 0; i < elements.size(); ++i) {
      ReadPosition element = at.element(i);
      auto item = read_tracked<T>(std::move(elements[i]), element, r);
      if (!item) return std::move(item).error();
      list.push_back(std::move(item).value());
    }
    return list;
  }
  static Json write(const std::vector<T>& v) {
    Json array = Json::array();
    for (const T& item : v) array.push_back(write_spec_value<T>(item));
    return array;
  }
};

// An object, each member at its key; anything else is "a map".
template <class T>
struct SpecValue<std::map<std::string, T>> {
  static Result<std::map<std::string, T>> read(Json&& v, const ReadPosition& at, PathRecorder& r) {
    if (!v.is_object()) return invalid_type(v, "a map");
    std::map<std::string, T> map;
    for (auto& [key, member_value] : v.get_ref<Json::object_t&>()) {
      ReadPosition member = at.member(key);
      auto item = read_tracked<T>(std::move(member_value), member, r);
      if (!item) return std::move(item).error();
      map.emplace_hint(map.end(), key, std::move(item).value());
    }
    return map;
  }
  static Json write(const std::map<std::string, T>& v) {
    Json object = Json::object();
    for (const auto& [key, item] : v) object[key] = write_spec_value<T>(item);
    return object;
  }
};

template <SpecEnum E>
struct SpecValue<E> {
  static Result<E> read(Json&& v, const ReadPosition& at, PathRecorder& r) {
    return read_enum_tracked<E>(std::move(v), at, r);
  }
  static Json write(E v) { return Json(std::string(enum_name(v))); }
};

template <SpecRecord R>
struct SpecValue<R> {
  static Result<R> read(Json&& v, const ReadPosition& at, PathRecorder& r) {
    R record{};
    Status status = read_record_value(&record, record_table(RecordTag<R>{}), std::move(v), at, r);
    if (!status) return std::move(status).error();
    return record;
  }
  static Json write(const R& record) { return write_record_value(&record, record_table(RecordTag<R>{})); }
};

}  // namespace wick
