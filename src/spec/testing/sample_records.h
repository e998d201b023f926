// Small records of every value kind that exercise the record engine in
// tests, independent of the real spec records.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "core/selector.h"
#include "spec/record_table.h"
#include "spec/selector_value.h"

namespace wick::testing {

enum class Tone { kLow, kHigh };

}  // namespace wick::testing

namespace wick {
template <>
struct EnumNames<testing::Tone> {
  static constexpr std::string_view names[] = {"low", "high"};
};
}  // namespace wick

namespace wick::testing {

// `from` and `to` required.
struct Span {
  std::string from;
  std::string to;
  std::optional<std::string> zone;
  friend bool operator==(const Span&, const Span&) = default;
};
const RecordTable& record_table(RecordTag<Span>);

// `name` required; `gate` written only when true.
struct Step {
  std::string name;
  std::optional<std::string> wait;
  std::vector<Span> spans;
  bool gate = false;
  friend bool operator==(const Step&, const Step&) = default;
};
const RecordTable& record_table(RecordTag<Step>);

// One key of every kind but Selector; `steps` required and always written.
struct Plan {
  std::vector<Step> steps;
  std::optional<std::uint32_t> limit;
  std::uint16_t port = 80;
  std::uint32_t count = 7;
  std::optional<double> ratio;
  Tone tone = Tone::kLow;
  std::vector<Tone> tones;
  std::map<std::string, std::string> tags;
  std::map<std::string, Json> with;
  Json any;
  std::optional<Json> maybe;
  bool on = true;
  std::optional<Step> extra;
  std::optional<Tone> mood;
  friend bool operator==(const Plan&, const Plan&) = default;
};
const RecordTable& record_table(RecordTag<Plan>);

// The first required key is the fourth: a short array fails at position 3.
struct Late {
  std::optional<std::string> a;
  std::vector<std::string> b;
  std::uint32_t c = 5;
  std::string d;
  friend bool operator==(const Late&, const Late&) = default;
};
const RecordTable& record_table(RecordTag<Late>);

// A single required key: "struct One with 1 element".
struct One {
  std::string only;
  friend bool operator==(const One&, const One&) = default;
};
const RecordTable& record_table(RecordTag<One>);

// Nothing required; `count` written only when it differs from 5.
struct Loose {
  std::optional<std::string> x;
  std::uint32_t count = 5;
  friend bool operator==(const Loose&, const Loose&) = default;
};
const RecordTable& record_table(RecordTag<Loose>);

// A required selector and an optional one.
struct Scope {
  Selector selector;
  std::optional<Selector> maybe;
  friend bool operator==(const Scope&, const Scope&) = default;
};
const RecordTable& record_table(RecordTag<Scope>);

}  // namespace wick::testing
