// Definitions of the named entry points of the record files: each is the
// generic entry, text form or writer for one type. Included by .cc files only.
#pragma once

#include "spec/record_reader.h"
#include "spec/record_table.h"

// Result<Type> deserialize_<name>(Json value)
#define WICK_DEFINE_READ_ENTRY(Type, name) \
  Result<Type> deserialize_##name(Json value) { return deserialize_spec_value<Type>(std::move(value)); }

// Result<Type> from_value_<name>(const Json& value)
#define WICK_DEFINE_TEXT_FORM(Type, name) \
  Result<Type> from_value_##name(const Json& value) { return from_value<Type>(value); }

// Json serialize_<name>(const Type& value)
#define WICK_DEFINE_WRITER(Type, name) \
  Json serialize_##name(const Type& value) { return write_spec_value<Type>(value); }
