// The records of Targets documents: a target set's source (a connection's
// query or labelled hosts), the teams that may use it, its key, attributes,
// size bound and removal limits. Which source fields make sense together is
// checked later; reading accepts any combination.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/error.h"
#include "core/json.h"
#include "core/selector.h"
#include "spec/record_enums.h"
#include "spec/record_table.h"
#include "spec/selector_value.h"

namespace wick {

struct UsableBy {
  std::vector<std::string> teams;
  friend bool operator==(const UsableBy&, const UsableBy&) = default;
};
const RecordTable& record_table(RecordTag<UsableBy>);

struct TargetLimits {
  std::optional<std::uint32_t> removedPercent;
  std::optional<std::uint32_t> removedMin;
  friend bool operator==(const TargetLimits&, const TargetLimits&) = default;
};
const RecordTable& record_table(RecordTag<TargetLimits>);

struct HostsSource {
  Selector selector;
  friend bool operator==(const HostsSource&, const HostsSource&) = default;
};
const RecordTable& record_table(RecordTag<HostsSource>);

struct TargetSource {
  std::optional<std::string> connection;
  std::optional<WapiObject> object;
  std::optional<std::string> networkView;
  std::vector<std::string> networks;
  std::map<std::string, std::string> networkAttrs;
  std::optional<std::string> name;
  std::optional<std::string> dnsView;
  std::optional<HostsSource> hosts;
  friend bool operator==(const TargetSource&, const TargetSource&) = default;
};
const RecordTable& record_table(RecordTag<TargetSource>);

struct Targets {
  UsableBy usableBy;
  TargetKey key = TargetKey::Address;
  std::map<std::string, std::string> attrs;
  std::uint32_t max = 1000;
  TargetLimits limits;
  TargetSource source;
  friend bool operator==(const Targets&, const Targets&) = default;
};
const RecordTable& record_table(RecordTag<Targets>);

// Entry: a failure carries a SpecReadError (record_reader.h).
Result<Targets> deserialize_targets(Json value);
Json serialize_targets(const Targets& targets);

}  // namespace wick
