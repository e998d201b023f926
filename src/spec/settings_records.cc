/*
 * Describes to the record reader and writer how the keys of each settings record map to its
 * members. An overload of record_table, picked by its RecordTag type, returns one table per
 * record; the table is built on the first call and shared by later ones. A member that is itself a
 * record is handled through that record's own table, which is how nested keys get their checks.
 * The macros at the end build the public read and write functions for the top-level records on top
 * of these tables.
 */
#include "spec/settings_records.h"

#include "spec/record_entries.h"

namespace wick {

// The order of the entries matters beyond looks: a record may also be given as an array, whose
// items are matched to the entries by position. The first argument shows up in messages, as in
// "expected struct Heartbeat". Both the Telegraf and the Vector settings hold this record, so a
// key added here is accepted in both.
const RecordTable& record_table(RecordTag<Heartbeat>) {
  // A function-local static is initialized once, even with concurrent first calls, and lives until
  // the program ends, so the returned reference stays valid.
  static const RecordTable table("Heartbeat", {
                                                  field<&Heartbeat::interval>("interval"),
                                                  field<&Heartbeat::logLevel>("logLevel"),
                                                  field<&Heartbeat::logLimit>("logLimit"),
                                              });
  return table;
}

// Keys outside the table are refused, and the message lists the table's names: "error" gives
// "expected `fail` or `warn`".
const RecordTable& record_table(RecordTag<HeartbeatStatus>) {
  static const RecordTable table("HeartbeatStatus", {
                                                        field<&HeartbeatStatus::fail>("fail"),
                                                        field<&HeartbeatStatus::warn>("warn"),
                                                    });
  return table;
}

// Errors inside `heartbeat` and `status` carry the outer key in their path, as in "status.error".
const RecordTable& record_table(RecordTag<TelegrafSettings>) {
  static const RecordTable table("TelegrafSettings", {
                                                         field<&TelegrafSettings::watchInterval>("watchInterval"),
                                                         field<&TelegrafSettings::heartbeat>("heartbeat"),
                                                         field<&TelegrafSettings::status>("status"),
                                                         field<&TelegrafSettings::projectedLabels>("projectedLabels"),
                                                     });
  return table;
}

// In array form the list is the second item and the URI the third, so a new key belongs at the end
// if existing arrays are to keep their meaning.
const RecordTable& record_table(RecordTag<ElasticSettings>) {
  static const RecordTable table("ElasticSettings", {
                                                        field<&ElasticSettings::pollTimeout>("pollTimeout"),
                                                        field<&ElasticSettings::projectedLabels>("projectedLabels"),
                                                        field<&ElasticSettings::upgradeSourceUri>("upgradeSourceUri"),
                                                    });
  return table;
}

// `selector` takes the table form with keys such as matchLabels; a short text like "role=edge" is
// refused.
const RecordTable& record_table(RecordTag<VectorTelemetry>) {
  static const RecordTable table("VectorTelemetry", {
                                                        field<&VectorTelemetry::enabled>("enabled"),
                                                        field<&VectorTelemetry::interval>("interval"),
                                                        field<&VectorTelemetry::selector>("selector"),
                                                    });
  return table;
}

// As an array, [true, 60] sets enabled and maxSeconds, while maxEvents and redact keep their
// defaults. More than four items is an error.
const RecordTable& record_table(RecordTag<VectorTap>) {
  static const RecordTable table("VectorTap", {
                                                  field<&VectorTap::enabled>("enabled"),
                                                  field<&VectorTap::maxSeconds>("maxSeconds"),
                                                  field<&VectorTap::maxEvents>("maxEvents"),
                                                  field<&VectorTap::redact>("redact"),
                                              });
  return table;
}

// `telemetry` and `tap` are optional records: an empty object for either sets it with enabled
// false, which is not the same as leaving the key out.
const RecordTable& record_table(RecordTag<VectorSettings>) {
  static const RecordTable table("VectorSettings", {
                                                       field<&VectorSettings::pollInterval>("pollInterval"),
                                                       field<&VectorSettings::heartbeat>("heartbeat"),
                                                       field<&VectorSettings::projectedLabels>("projectedLabels"),
                                                       field<&VectorSettings::telemetry>("telemetry"),
                                                       field<&VectorSettings::tap>("tap"),
                                                   });
  return table;
}

// Has its own key set, apart from Heartbeat: caFile is known here, while logLevel and logLimit are
// not.
const RecordTable& record_table(RecordTag<LogstashHeartbeat>) {
  static const RecordTable table("LogstashHeartbeat", {
                                                          field<&LogstashHeartbeat::interval>("interval"),
                                                          field<&LogstashHeartbeat::caFile>("caFile"),
                                                      });
  return table;
}

// Its `heartbeat` is a LogstashHeartbeat, so the heartbeat keys of the other agents don't carry
// over.
const RecordTable& record_table(RecordTag<LogstashSettings>) {
  static const RecordTable table("LogstashSettings", {
                                                         field<&LogstashSettings::pollInterval>("pollInterval"),
                                                         field<&LogstashSettings::heartbeat>("heartbeat"),
                                                         field<&LogstashSettings::projectedLabels>("projectedLabels"),
                                                     });
  return table;
}

// The two counts have the same type, so swapping their entries would still compile but would
// change which one an array's second item sets.
const RecordTable& record_table(RecordTag<JourneySettings>) {
  static const RecordTable table("JourneySettings", {
                                                        field<&JourneySettings::metricLabels>("metricLabels"),
                                                        field<&JourneySettings::failedRunsKept>("failedRunsKept"),
                                                        field<&JourneySettings::passedRunsKept>("passedRunsKept"),
                                                    });
  return table;
}

// With a list as the sole key, the array form needs two levels: [["host"]] sets metricLabels to
// "host", the outer array being the record itself.
const RecordTable& record_table(RecordTag<UsageSettings>) {
  static const RecordTable table("UsageSettings", {field<&UsageSettings::metricLabels>("metricLabels")});
  return table;
}

// Six entries of one type: the compiler can't notice a key paired with the wrong member, so
// compare each name with its member pointer when editing.
const RecordTable& record_table(RecordTag<RetentionSettings>) {
  static const RecordTable table("RetentionSettings",
                                 {
                                     field<&RetentionSettings::statusEvents>("statusEvents"),
                                     field<&RetentionSettings::agentLogs>("agentLogs"),
                                     field<&RetentionSettings::secretDeliveries>("secretDeliveries"),
                                     field<&RetentionSettings::artifactsUnreferenced>("artifactsUnreferenced"),
                                     field<&RetentionSettings::silentAgents>("silentAgents"),
                                     field<&RetentionSettings::diagnostics>("diagnostics"),
                                 });
  return table;
}

// A shorter array is enough: ["m"] sets defaultModel and leaves promptAddendum unset.
const RecordTable& record_table(RecordTag<AssistantSettings>) {
  static const RecordTable table("AssistantSettings", {
                                                          field<&AssistantSettings::defaultModel>("defaultModel"),
                                                          field<&AssistantSettings::promptAddendum>("promptAddendum"),
                                                      });
  return table;
}

// Five lists of text in a fixed order: [["a"], ["b"]] fills labels and requiredTags and leaves the
// other three empty.
const RecordTable& record_table(RecordTag<AlertingSettings>) {
  static const RecordTable table("AlertingSettings",
                                 {
                                     field<&AlertingSettings::labels>("labels"),
                                     field<&AlertingSettings::requiredTags>("requiredTags"),
                                     field<&AlertingSettings::requiredAnyTags>("requiredAnyTags"),
                                     field<&AlertingSettings::forbiddenTags>("forbiddenTags"),
                                     field<&AlertingSettings::forbiddenAlertLabels>("forbiddenAlertLabels"),
                                 });
  return table;
}

// Each pair supplies the from_value_ and serialize_ functions the header declares, the second
// argument being the ending of their names. Nested records such as Heartbeat or VectorTap have no
// pair, as they are read and written as part of the record that holds them. A new top-level record
// needs a table, both declarations and a pair here.
WICK_DEFINE_TEXT_FORM(TelegrafSettings, telegraf_settings)
WICK_DEFINE_WRITER(TelegrafSettings, telegraf_settings)
WICK_DEFINE_TEXT_FORM(ElasticSettings, elastic_settings)
WICK_DEFINE_WRITER(ElasticSettings, elastic_settings)
WICK_DEFINE_TEXT_FORM(VectorSettings, vector_settings)
WICK_DEFINE_WRITER(VectorSettings, vector_settings)
WICK_DEFINE_TEXT_FORM(LogstashSettings, logstash_settings)
WICK_DEFINE_WRITER(LogstashSettings, logstash_settings)
WICK_DEFINE_TEXT_FORM(JourneySettings, journey_settings)
WICK_DEFINE_WRITER(JourneySettings, journey_settings)
WICK_DEFINE_TEXT_FORM(UsageSettings, usage_settings)
WICK_DEFINE_WRITER(UsageSettings, usage_settings)
WICK_DEFINE_TEXT_FORM(RetentionSettings, retention_settings)
WICK_DEFINE_WRITER(RetentionSettings, retention_settings)
WICK_DEFINE_TEXT_FORM(AssistantSettings, assistant_settings)
WICK_DEFINE_WRITER(AssistantSettings, assistant_settings)
WICK_DEFINE_TEXT_FORM(AlertingSettings, alerting_settings)
WICK_DEFINE_WRITER(AlertingSettings, alerting_settings)

}  // namespace wick
