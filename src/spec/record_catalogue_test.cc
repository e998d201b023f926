// The catalogue of every spec record type: type text, key list, first
// required key, and how each fares with an empty object and an empty array.
// Expected values are written out here, not taken from the tables.
#include <optional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "core/json.h"
#include "spec/testing/all_records.h"
#include "spec/testing/read_check.h"

namespace wick {
namespace {

// One row of expectations. The members depend on each other: `first_required` and `missing_key`
// name the same key, and a row without a required key has `kNone` and "".
struct Entry {
  std::string_view type;
  // Plain function pointers let one ordinary loop run over rows whose record types differ.
  std::string (*read)(std::string_view json);
  const RecordTable& (*table)();
  // Starts right after "expected " and follows table order, with the wording set by the number of
  // keys: a lone key, two joined by "or", or "one of" and commas.
  std::string key_list;  // as the unknown-key message prints it
  // Counted from 0. It doubles as the length reported for an empty array: in `Alert`, `expr` and
  // `absent` may be left out and `window` is at 2, so "[]" gives "invalid length 2".
  std::optional<std::size_t> first_required;
  std::string_view missing_key;  // reported for an empty object, "" when none
  std::size_t fields;            // array-form length
};

// Gives the reader a fixed signature for each T, so that its address fits `Entry::read`.
template <class T>
std::string outcome(std::string_view json) {
  return testing::read_outcome<T>(json);
}

// The tag carries only the type, which selects the matching `record_table`.
template <class T>
const RecordTable& table_of() {
  return record_table(RecordTag<T>{});
}

// Fills the first three members of a row: RECORD(Use) becomes "Use", &outcome<Use>,
// &table_of<Use>. The spelling of the argument is also the type name expected in messages, so it
// must be written without a namespace.
#define RECORD(T) #T, &outcome < T>, &table_of < T>

constexpr std::nullopt_t kNone = std::nullopt;

// A new record type needs a row here and a higher total in the counting test below. Key lists and
// positions depend on field order, so reordering a table's fields changes its row as well.
// Required keys come first in most rows that have one; `Alert`, `Secret` and `Targets` are the
// exceptions, at 2, 1 and 5.
const Entry kCatalogue[] = {
    // Settings
    {RECORD(TelegrafSettings), "one of `watchInterval`, `heartbeat`, `status`, `projectedLabels`", kNone, "", 4},
    {RECORD(Heartbeat), "one of `interval`, `logLevel`, `logLimit`", kNone, "", 3},
    {RECORD(HeartbeatStatus), "`fail` or `warn`", kNone, "", 2},
    {RECORD(ElasticSettings), "one of `pollTimeout`, `projectedLabels`, `upgradeSourceUri`", kNone, "", 3},
    {RECORD(VectorSettings), "one of `pollInterval`, `heartbeat`, `projectedLabels`, `telemetry`, `tap`", kNone, "", 5},
    {RECORD(VectorTelemetry), "one of `enabled`, `interval`, `selector`", kNone, "", 3},
    {RECORD(VectorTap), "one of `enabled`, `maxSeconds`, `maxEvents`, `redact`", kNone, "", 4},
    {RECORD(LogstashSettings), "one of `pollInterval`, `heartbeat`, `projectedLabels`", kNone, "", 3},
    {RECORD(LogstashHeartbeat), "`interval` or `caFile`", kNone, "", 2},
    {RECORD(JourneySettings), "one of `metricLabels`, `failedRunsKept`, `passedRunsKept`", kNone, "", 3},
    {RECORD(UsageSettings), "`metricLabels`", kNone, "", 1},
    {RECORD(RetentionSettings),
     "one of `statusEvents`, `agentLogs`, `secretDeliveries`, `artifactsUnreferenced`, "
     "`silentAgents`, `diagnostics`",
     kNone, "", 6},
    {RECORD(AssistantSettings), "`defaultModel` or `promptAddendum`", kNone, "", 2},
    {RECORD(AlertingSettings),
     "one of `labels`, `requiredTags`, `requiredAnyTags`, `forbiddenTags`, "
     "`forbiddenAlertLabels`",
     kNone, "", 5},
    // Templates and layers
    {RECORD(Use), "one of `template`, `with`, `tags`, `alertLabels`, `notes`", 0, "template", 5},
    {RECORD(UseDefaults), "`tags` or `alertLabels`", kNone, "", 2},
    {RECORD(ForEach), "`param` or `tag`", 0, "param", 2},
    {RECORD(Param), "one of `type`, `required`, `default`, `values`, `alert`, `description`", 0, "type", 6},
    {RECORD(Alert), "one of `expr`, `absent`, `window`, `for`, `summary`, `description`, `labels`", 2, "window", 7},
    // Policies
    {RECORD(RolloutPolicy), "one of `appliesTo`, `stages`, `guardrails`", 0, "appliesTo", 3},
    {RECORD(AppliesTo), "`agentKinds`", 0, "agentKinds", 1},
    {RECORD(Stage), "one of `name`, `selector`, `bakeTime`, `windows`, `approval`", 0, "name", 5},
    {RECORD(Window), "one of `days`, `from`, `to`, `timeZone`", 0, "days", 4},
    {RECORD(Guardrails), "one of `minInSyncRatio`, `maxHealthRegression`, `maxNotReporting`", kNone, "", 3},
    {RECORD(ApprovalPolicy), "one of `anyHost`, `requireExternalRef`, `externalRefPattern`", 0, "anyHost", 3},
    // Journeys
    {RECORD(Journey),
     "one of `interval`, `timeout`, `selector`, `browser`, `desktop`, `secrets`, `script`, "
     "`evidence`",
     0, "interval", 8},
    {RECORD(Browser), "one of `startUrl`, `allowHosts`, `viewport`", 0, "startUrl", 3},
    {RECORD(Viewport), "`width` or `height`", 0, "width", 2},
    {RECORD(Desktop), "`app`", 0, "app", 1},
    {RECORD(SecretRef), "`secretRef`", 0, "secretRef", 1},
    // Placements and workloads
    {RECORD(Placement), "one of `among`, `count`, `spread`, `label`, `grace`", 0, "among", 5},
    {RECORD(Workload),
     "one of `connector`, `agentKind`, `version`, `image`, `replicas`, `labels`, "
     "`podAnnotations`, `ports`, `resources`, `persistence`, `volumes`, `maxUnavailable`, "
     "`nodeSelector`, `tolerations`, `priorityClassName`, `topologySpread`, `env`, `podMonitor`",
     0, "connector", 18},
    {RECORD(WorkloadPort), "one of `name`, `port`, `protocol`, `routes`", 0, "name", 4},
    {RECORD(WorkloadRoute), "`name` or `host`", kNone, "", 2},
    {RECORD(WorkloadSpread), "one of `topologyKey`, `maxSkew`, `whenUnsatisfiable`", 0, "topologyKey", 3},
    {RECORD(WorkloadEnv), "one of `name`, `value`, `valueFrom`", 0, "name", 3},
    {RECORD(WorkloadEnvSource), "one of `configMapKeyRef`, `secretKeyRef`, `fieldRef`, `resourceFieldRef`", kNone, "",
     4},
    {RECORD(WorkloadKeyRef), "one of `name`, `key`, `optional`", 0, "name", 3},
    {RECORD(WorkloadFieldRef), "`fieldPath`", 0, "fieldPath", 1},
    {RECORD(WorkloadResourceFieldRef), "`resource` or `divisor`", 0, "resource", 2},
    {RECORD(WorkloadResources), "`requests` or `limits`", kNone, "", 2},
    {RECORD(WorkloadPersistence), "`size` or `storageClass`", 0, "size", 2},
    {RECORD(WorkloadPodMonitor), "one of `port`, `path`, `interval`, `scrapeTimeout`", 0, "port", 4},
    {RECORD(WorkloadVolume),
     "one of `name`, `mountPath`, `readOnly`, `configMap`, `secret`, `persistentVolumeClaim`, "
     "`emptyDir`, `projected`",
     0, "name", 8},
    {RECORD(WorkloadEmptyDir), "`sizeLimit` or `medium`", kNone, "", 2},
    {RECORD(WorkloadProjected), "`sources`", 0, "sources", 1},
    {RECORD(WorkloadProjection), "one of `configMap`, `secret`, `downwardAPI`", kNone, "", 3},
    {RECORD(WorkloadProjectedObject), "one of `name`, `items`, `optional`", 0, "name", 3},
    {RECORD(WorkloadKeyPath), "`key` or `path`", 0, "key", 2},
    {RECORD(WorkloadDownwardApi), "`items`", 0, "items", 1},
    {RECORD(WorkloadFieldPath), "`path` or `fieldPath`", 0, "path", 2},
    {RECORD(Toleration), "one of `key`, `operator`, `value`, `effect`", kNone, "", 4},
    // Secrets
    {RECORD(Secret), "one of `minAssurance`, `grant`, `constraints`, `source`", 1, "grant", 4},
    {RECORD(SecretSource), "one of `connection`, `path`, `key`", 0, "connection", 3},
    {RECORD(SecretConstraints), "`charset` or `maxLength`", kNone, "", 2},
    // Usage
    {RECORD(Usage), "one of `selector`, `interval`, `port`, `products`, `apps`, `web`", 0, "selector", 6},
    {RECORD(Product), "`name` or `match`", 0, "name", 2},
    {RECORD(UsageApps), "`unmapped`", kNone, "", 1},
    {RECORD(UsageWeb), "`domains` or `idleThreshold`", 0, "domains", 2},
    // Target sets
    {RECORD(Targets), "one of `usableBy`, `key`, `attrs`, `max`, `limits`, `source`", 5, "source", 6},
    {RECORD(UsableBy), "`teams`", kNone, "", 1},
    {RECORD(TargetLimits), "`removedPercent` or `removedMin`", kNone, "", 2},
    {RECORD(TargetSource),
     "one of `connection`, `object`, `networkView`, `networks`, `networkAttrs`, `name`, "
     "`dnsView`, `hosts`",
     kNone, "", 8},
    {RECORD(HostsSource), "`selector`", 0, "selector", 1},
};

// Position of the first required key of a table, nullopt when none is.
std::optional<std::size_t> first_required(const RecordTable& table) {
  // Table order is also array order, so the index found here is the position at which an empty
  // array falls short.
  for (std::size_t i = 0; i < table.fields().size(); ++i) {
    if (table.fields()[i].required) return i;
  }
  return std::nullopt;
}

// Puts the text together from the row alone, without `struct_length_text`, so a changed wording in
// the reader's message can't change the expectation along with it.
std::string length_text(const Entry& e) {
  return "struct " + std::string(e.type) + " with " + std::to_string(e.fields) +
         (e.fields == 1 ? " element" : " elements");
}

// Each row is checked against its table directly and then through reads of small inputs: a wrong
// kind, an unknown key, an empty object and an empty array.
TEST(RecordCatalogue, EveryRecordType) {
  for (const Entry& e : kCatalogue) {
    // The checks are the same lines for all rows, so a failure needs the type name to tell which
    // record it belongs to.
    SCOPED_TRACE(std::string(e.type));
    const std::string type_text = "struct " + std::string(e.type);
    EXPECT_EQ(e.table().type_text(), type_text);
    EXPECT_EQ(first_required(e.table()), e.first_required);
    EXPECT_EQ(e.table().fields().size(), e.fields);

    // A boolean is neither the object nor the array form, so the value itself is refused and the
    // text has no path in front.
    EXPECT_EQ(e.read("true"), "invalid type: boolean `true`, expected " + type_text);
    // The path of an unknown key includes that key, hence the leading "?: ". Rows with a required
    // key get the same message, because the unknown key is reported before the missing one.
    EXPECT_EQ(e.read(R"({"?": 0})"), "?: unknown field `?`, expected " + e.key_list);
    if (e.first_required) {
      // The path of a missing key is that of the record that lacks it, here the root, so the
      // message stands alone.
      EXPECT_EQ(e.read("{}"), "missing field `" + std::string(e.missing_key) + "`");
      // The number is the position of the first required field, not the array's own length:
      // `Secret` gives 1 although the array is empty.
      EXPECT_EQ(e.read("[]"), "invalid length " + std::to_string(*e.first_required) + ", expected " + length_text(e));
    } else {
      // With no required key, both empty forms must read successfully.
      EXPECT_EQ(e.read("{}"), "ok");
      EXPECT_EQ(e.read("[]"), "ok");
    }
  }
}

// Counts by reading instead of by looking at `first_required`, which cross-checks the rows: the
// types that accept both forms must be as many as the `kNone` rows.
TEST(RecordCatalogue, TwentySevenTypesTakeBothEmptyForms) {
  std::size_t both = 0;
  for (const Entry& e : kCatalogue) {
    if (e.read("{}") == "ok" && e.read("[]") == "ok") ++both;
  }
  // Both totals are literals, so a row that is added, dropped or given its first required key
  // fails here until the number is changed on purpose.
  EXPECT_EQ(both, 27u);
  EXPECT_EQ(std::size(kCatalogue), 64u);
}

// Metadata goes through `dispatch_metadata_value` instead of the generic entry, so it has no row
// in the catalogue and its messages are checked separately.
TEST(RecordCatalogue, MetadataWithoutKeyPath) {
  // Reduces a result to one string, "ok" or the error text, like the outcomes of the catalogue
  // rows.
  auto read = [](const char* json) {
    auto r = dispatch_metadata_value(Json::parse(json));
    return r ? std::string("ok") : r.error().to_string();
  };
  EXPECT_EQ(read("true"), "invalid type: boolean `true`, expected struct Metadata");
  // Here the message begins directly, where a catalogue record would put "?: " in front.
  EXPECT_EQ(read(R"({"?": 0})"), "unknown field `?`, expected one of `name`, `owner`, `description`, `labels`");
  EXPECT_EQ(read("{}"), "missing field `name`");
  // `name` is the first field and required, so an empty array falls short at position 0.
  EXPECT_EQ(read("[]"), "invalid length 0, expected struct Metadata with 4 elements");
}

}  // namespace
}  // namespace wick
