// The enumerations of the spec records besides AgentKind (agent_kind_json.h).
// Each is written as its variant name and read from it; the order of the
// names is the order of the variants.
#pragma once

#include <string_view>

#include "core/json.h"
#include "spec/enum_reader.h"

namespace wick {

// `minAssurance` of a Secret.
enum class Assurance { Low, High };
// `key` of a Targets.
enum class TargetKey { Address, Name };
// `object` of a TargetSource.
enum class WapiObject { Ipv4Address, RecordHost };
// `type` of a template Param.
enum class ParamType { String, Integer, Number, Boolean, Duration, List, Table, Secret };
// `charset` of SecretConstraints.
enum class Charset { Any, Printable };

template <>
struct EnumNames<Assurance> {
  static constexpr std::string_view names[] = {"low", "high"};
};
template <>
struct EnumNames<TargetKey> {
  static constexpr std::string_view names[] = {"address", "name"};
};
template <>
struct EnumNames<WapiObject> {
  static constexpr std::string_view names[] = {"ipv4address", "record:host"};
};
template <>
struct EnumNames<ParamType> {
  static constexpr std::string_view names[] = {"string",   "integer", "number", "boolean",
                                               "duration", "list",    "table",  "secret"};
};
template <>
struct EnumNames<Charset> {
  static constexpr std::string_view names[] = {"any", "printable"};
};

}  // namespace wick
