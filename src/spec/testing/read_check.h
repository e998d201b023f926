// Test helpers: the outcome of reading JSON text through an entry, as text,
// and the read-write-read round trip of a record.
#pragma once

#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "core/json.h"
#include "spec/record_reader.h"
#include "spec/record_table.h"

namespace wick::testing {

// "ok", or the error text of the failed read.
template <class T>
std::string read_outcome(std::string_view json) {
  auto result = deserialize_spec_value<T>(Json::parse(json));
  return result ? "ok" : result.error().to_string();
}

template <class T>
T read_ok(std::string_view json) {
  auto result = deserialize_spec_value<T>(Json::parse(json));
  if (!result) throw std::runtime_error(result.error().to_string());
  return std::move(result).value();
}

struct ReadCase {
  const char* name;
  const char* json;
  std::string outcome;  // "ok" or the error text
};

template <class T>
void expect_read_outcomes(std::initializer_list<ReadCase> cases) {
  for (const ReadCase& c : cases) EXPECT_EQ(read_outcome<T>(c.json), c.outcome) << c.name;
}

// Reads `json`, writes the record, reads the written value: the two records
// and the two written values must be equal. Returns the first written value.
template <class T>
Json expect_round_trip(std::string_view json) {
  T first = read_ok<T>(json);
  Json written = write_spec_value<T>(first);
  auto second = deserialize_spec_value<T>(written);
  EXPECT_TRUE(second) << (second ? "" : second.error().to_string());
  if (second) {
    EXPECT_TRUE(*second == first) << json;
    EXPECT_EQ(write_spec_value<T>(*second), written);
  }
  return written;
}

}  // namespace wick::testing
