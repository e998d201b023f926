// The records of Settings documents: the document's name picks which one its
// spec is read as (telegraf, elastic-agent, vector, logstash, journeys,
// usage, retention, assistant, alerting). No key of these records is
// required; durations are kept as the texts given and checked later.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/error.h"
#include "core/json.h"
#include "core/selector.h"
#include "spec/record_table.h"
#include "spec/selector_value.h"

namespace wick {

// Each member is optional, so an empty object is a valid heartbeat, distinct from having no
// heartbeat at all.
struct Heartbeat {
  std::optional<std::string> interval;
  std::optional<std::string> logLevel;
  // Negative numbers and fractions are refused when read, before any code sees the value.
  std::optional<std::uint32_t> logLimit;
  friend bool operator==(const Heartbeat&, const Heartbeat&) = default;
};
// The RecordTag argument carries no data; its type picks the overload, so generic code can find
// the table of a record from the type alone.
const RecordTable& record_table(RecordTag<Heartbeat>);

// Both members have the same type; in array form the first item is `fail` and the second `warn`.
struct HeartbeatStatus {
  std::optional<std::string> fail;
  std::optional<std::string> warn;
  friend bool operator==(const HeartbeatStatus&, const HeartbeatStatus&) = default;
};
const RecordTable& record_table(RecordTag<HeartbeatStatus>);

// A new member needs an entry in the record's table as well; without one its key is refused as
// unknown.
struct TelegrafSettings {
  std::optional<std::string> watchInterval;
  std::optional<Heartbeat> heartbeat;
  std::optional<HeartbeatStatus> status;
  // A list has no unset state: a missing key and an empty list both end up as an empty vector, and
  // an empty one is left out on writing. A null is refused here, though an optional member takes
  // it as absent.
  std::vector<std::string> projectedLabels;
  friend bool operator==(const TelegrafSettings&, const TelegrafSettings&) = default;
};
const RecordTable& record_table(RecordTag<TelegrafSettings>);

struct ElasticSettings {
  std::optional<std::string> pollTimeout;
  std::vector<std::string> projectedLabels;
  // Stays after projectedLabels to match the order of the table, which the array form follows.
  std::optional<std::string> upgradeSourceUri;
  friend bool operator==(const ElasticSettings&, const ElasticSettings&) = default;
};
const RecordTable& record_table(RecordTag<ElasticSettings>);

struct VectorTelemetry {
  // A plain bool rather than an optional: a missing key reads as false, and the flag is written
  // even when false.
  bool enabled = false;
  std::optional<std::string> interval;
  std::optional<Selector> selector;
  friend bool operator==(const VectorTelemetry&, const VectorTelemetry&) = default;
};
const RecordTable& record_table(RecordTag<VectorTelemetry>);

// The limits are not range-checked on reading, so a maxSeconds of 0 arrives here as given.
struct VectorTap {
  bool enabled = false;
  // Unset and 0 are different values; code using the limits has to handle both.
  std::optional<std::uint32_t> maxSeconds;
  std::optional<std::uint32_t> maxEvents;
  std::vector<std::string> redact;
  friend bool operator==(const VectorTap&, const VectorTap&) = default;
};
const RecordTable& record_table(RecordTag<VectorTap>);

struct VectorSettings {
  std::optional<std::string> pollInterval;
  std::optional<Heartbeat> heartbeat;
  std::vector<std::string> projectedLabels;
  std::optional<VectorTelemetry> telemetry;
  // Having a value doesn't mean switched on: {"tap": {}} sets this member with `enabled` false, so
  // test both.
  std::optional<VectorTap> tap;
  friend bool operator==(const VectorSettings&, const VectorSettings&) = default;
};
const RecordTable& record_table(RecordTag<VectorSettings>);

// Two optional texts like HeartbeatStatus, but a type of its own because the keys differ.
struct LogstashHeartbeat {
  std::optional<std::string> interval;
  std::optional<std::string> caFile;
  friend bool operator==(const LogstashHeartbeat&, const LogstashHeartbeat&) = default;
};
const RecordTable& record_table(RecordTag<LogstashHeartbeat>);

struct LogstashSettings {
  std::optional<std::string> pollInterval;
  std::optional<LogstashHeartbeat> heartbeat;
  std::vector<std::string> projectedLabels;
  friend bool operator==(const LogstashSettings&, const LogstashSettings&) = default;
};
const RecordTable& record_table(RecordTag<LogstashSettings>);

// Zero is a real count here and survives writing, whereas an unset count leaves its key out.
struct JourneySettings {
  std::vector<std::string> metricLabels;
  std::optional<std::uint32_t> failedRunsKept;
  std::optional<std::uint32_t> passedRunsKept;
  friend bool operator==(const JourneySettings&, const JourneySettings&) = default;
};
const RecordTable& record_table(RecordTag<JourneySettings>);

// Order and repeated labels are kept as given, since the list is a plain vector.
struct UsageSettings {
  std::vector<std::string> metricLabels;
  friend bool operator==(const UsageSettings&, const UsageSettings&) = default;
};
const RecordTable& record_table(RecordTag<UsageSettings>);

// Retention periods, as duration texts.
struct RetentionSettings {
  // Six members of one type, so a positional initializer such as RetentionSettings{"1d", ...}
  // depends on this order; inserting one in the middle silently shifts the rest.
  std::optional<std::string> statusEvents;
  std::optional<std::string> agentLogs;
  std::optional<std::string> secretDeliveries;
  std::optional<std::string> artifactsUnreferenced;
  std::optional<std::string> silentAgents;
  std::optional<std::string> diagnostics;
  friend bool operator==(const RetentionSettings&, const RetentionSettings&) = default;
};
const RecordTable& record_table(RecordTag<RetentionSettings>);

struct AssistantSettings {
  std::optional<std::string> defaultModel;
  // An empty text counts as set and is written back as "", unlike an unset member.
  std::optional<std::string> promptAddendum;
  friend bool operator==(const AssistantSettings&, const AssistantSettings&) = default;
};
const RecordTable& record_table(RecordTag<AssistantSettings>);

// In the five lists, equality compares item by item in order, so the same tags in another order
// make two records unequal.
struct AlertingSettings {
  std::vector<std::string> labels;
  std::vector<std::string> requiredTags;
  std::vector<std::string> requiredAnyTags;
  std::vector<std::string> forbiddenTags;
  std::vector<std::string> forbiddenAlertLabels;
  friend bool operator==(const AlertingSettings&, const AlertingSettings&) = default;
};
const RecordTable& record_table(RecordTag<AlertingSettings>);

// Text forms: read from a copy of `value`.
Result<TelegrafSettings> from_value_telegraf_settings(const Json& value);
Result<ElasticSettings> from_value_elastic_settings(const Json& value);
Result<VectorSettings> from_value_vector_settings(const Json& value);
Result<LogstashSettings> from_value_logstash_settings(const Json& value);
// A failure message starts with the path to the bad value, such as "metricLabels[0]", or has no
// path when the value as a whole has the wrong type.
Result<JourneySettings> from_value_journey_settings(const Json& value);
Result<UsageSettings> from_value_usage_settings(const Json& value);
Result<RetentionSettings> from_value_retention_settings(const Json& value);
Result<AssistantSettings> from_value_assistant_settings(const Json& value);
Result<AlertingSettings> from_value_alerting_settings(const Json& value);

// The writers leave out unset optionals and empty lists, so a default-constructed record of plain
// optionals and lists becomes an empty object.
Json serialize_telegraf_settings(const TelegrafSettings& settings);
Json serialize_elastic_settings(const ElasticSettings& settings);
Json serialize_vector_settings(const VectorSettings& settings);
Json serialize_logstash_settings(const LogstashSettings& settings);
Json serialize_journey_settings(const JourneySettings& settings);
Json serialize_usage_settings(const UsageSettings& settings);
Json serialize_retention_settings(const RetentionSettings& settings);
Json serialize_assistant_settings(const AssistantSettings& settings);
Json serialize_alerting_settings(const AlertingSettings& settings);

}  // namespace wick
