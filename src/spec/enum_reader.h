// Enumerations in spec records: every variant is a unit variant, written as
// its name and read from the name (text form) or from an object with the name
// as its single key and null as its content (object form).
//
// An enumeration E takes part by specialising EnumNames<E> with its variant
// names in declared order; the variants are numbered from 0 in that order.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "core/error.h"
#include "core/json_fwd.h"
#include "spec/read_path.h"

namespace wick {

template <class E>
struct EnumNames;  // static constexpr std::string_view names[] = {...};

template <class E>
concept SpecEnum = requires {
  EnumNames<E>::names;
};

template <SpecEnum E>
std::span<const std::string_view> enum_names() {
  return EnumNames<E>::names;
}

// The index of `name` among `names`, compared byte for byte, or "unknown
// variant `{}`, expected {}". Records nothing.
Result<std::size_t> match_variant(std::string_view name, std::span<const std::string_view> names);

// Reads an enumeration value in text or object form; returns the variant's
// index. Unknown names and object forms with other than one member are
// recorded at `at`, content given to a unit variant below the variant name.
Result<std::size_t> read_enum_index_tracked(Json&& value, std::span<const std::string_view> names,
                                            const ReadPosition& at, PathRecorder& recorder);

template <SpecEnum E>
Result<E> enum_from_name(std::string_view name) {
  WICK_ASSIGN(std::size_t index, match_variant(name, enum_names<E>()));
  return static_cast<E>(index);
}

template <SpecEnum E>
Result<E> read_enum_tracked(Json&& value, const ReadPosition& at, PathRecorder& recorder) {
  WICK_ASSIGN(std::size_t index, read_enum_index_tracked(std::move(value), enum_names<E>(), at, recorder));
  return static_cast<E>(index);
}

template <SpecEnum E>
std::string_view enum_name(E value) {
  return enum_names<E>()[static_cast<std::size_t>(value)];
}

}  // namespace wick
