// The records of Template and Layer documents: a template's parameters
// (Param), alerts (Alert) and the forEach of its instances (ForEach); a
// layer's uses of templates (Use) and their defaults (UseDefaults).
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/error.h"
#include "core/json.h"
#include "spec/record_enums.h"
#include "spec/record_table.h"

namespace wick {

struct Use {
  std::string template_;             // key `template`
  std::map<std::string, Json> with;  // parameter values, kept as given
  std::map<std::string, std::string> tags;
  std::map<std::string, std::string> alertLabels;
  std::optional<std::string> notes;
  friend bool operator==(const Use&, const Use&) = default;
};
const RecordTable& record_table(RecordTag<Use>);

struct UseDefaults {
  std::map<std::string, std::string> tags;
  std::map<std::string, std::string> alertLabels;
  friend bool operator==(const UseDefaults&, const UseDefaults&) = default;
};
const RecordTable& record_table(RecordTag<UseDefaults>);

struct ForEach {
  std::string param;
  std::optional<std::string> tag;
  friend bool operator==(const ForEach&, const ForEach&) = default;
};
const RecordTable& record_table(RecordTag<ForEach>);

struct Param {
  ParamType type = ParamType::String;
  bool required = false;
  std::optional<Json> default_;  // key `default`; null reads as no default
  std::vector<std::string> values;
  bool alert = false;
  std::optional<std::string> description;
  friend bool operator==(const Param&, const Param&) = default;
};
const RecordTable& record_table(RecordTag<Param>);

struct Alert {
  std::optional<std::string> expr;
  std::optional<std::string> absent;
  std::string window;
  std::string for_;  // key `for`
  std::optional<std::string> summary;
  std::optional<std::string> description;
  std::map<std::string, std::string> labels;
  friend bool operator==(const Alert&, const Alert&) = default;
};
const RecordTable& record_table(RecordTag<Alert>);

using UseMap = std::map<std::string, Use>;
using AlertMap = std::map<std::string, Alert>;
using ParamMap = std::map<std::string, Param>;

// Entries: the failure's to_string() is the error text (record_reader.h).
Result<ForEach> deserialize_for_each(Json value);

// Text forms: read from a copy of `value`.
Result<UseDefaults> from_value_use_defaults(const Json& value);
Result<UseMap> from_value_use_map(const Json& value);
Result<AlertMap> from_value_alert_map(const Json& value);
Result<ParamMap> from_value_param_map(const Json& value);

Json serialize_use_defaults(const UseDefaults& defaults);
Json serialize_for_each(const ForEach& for_each);
Json serialize_use_map(const UseMap& uses);
Json serialize_alert_map(const AlertMap& alerts);
Json serialize_param_map(const ParamMap& params);

}  // namespace wick
