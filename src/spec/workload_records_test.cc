/*
 * Pins down which JSON the Workload records accept, the wording and path of each refusal, and the
 * JSON they write. Tables pair a label and a text with the expected message, or with "ok" where
 * the text must read. Single checks after the tables look at what a message cannot show: defaults,
 * array forms and unset optionals. The writing and round-trip tests then go from records back to
 * JSON. Messages quote field lists and element counts, so adding, renaming or moving a field of a
 * record changes expectations here as well.
 */
#include "spec/workload_records.h"

#include <gtest/gtest.h>

#include "core/json.h"
#include "spec/testing/read_check.h"

namespace wick {
namespace {

using testing::expect_read_outcomes;
using testing::expect_round_trip;
using testing::read_ok;

// The three required fields without their braces, so that a row can add members behind them.
constexpr const char* kBase = R"("connector": "c/ns", "agentKind": "vector", "version": "0.40")";

// Puts braces around the base and any extra members: `"replicas": 0` gives `{"connector": "c/ns",
// "agentKind": "vector", "version": "0.40", "replicas": 0}`.
std::string workload(const std::string& extra) {
  // The comma is added only with something to follow, since JSON allows no trailing comma. The
  // conditional needs its parentheses because `+` binds tighter than `?:`.
  return "{" + std::string(kBase) + (extra.empty() ? "" : ", " + extra) + "}";
}

TEST(WorkloadRecords, WorkloadReading) {
  // Only the first missing field is reported: `{}` lacks three and names `connector`. List
  // positions in a path count from zero, so the second port is `ports[1]`. The strings behind the
  // `c_str()` calls are temporaries that live until this whole statement ends; pointers stored in
  // a table beforehand would dangle.
  expect_read_outcomes<Workload>({
      {"empty object", "{}", "missing field `connector`"},
      {"connector alone", R"({"connector": "c"})", "missing field `agentKind`"},
      {"connector and kind", R"({"agentKind": "vector", "connector": "c"})", "missing field `version`"},
      {"two elements", R"(["c", "vector"])", "invalid length 2, expected struct Workload with 18 elements"},
      {"unknown agent kind", R"({"agentKind": "fluentd", "connector": "c", "version": "1"})",
       "agentKind: unknown variant `fluentd`, expected one of `telegraf`, `elastic-agent`, "
       "`glimmerwick-agent`, `vector`, `logstash`"},
      {"null replicas", workload(R"("replicas": null)").c_str(), "replicas: invalid type: null, expected u32"},
      {"null ports", workload(R"("ports": null)").c_str(), "ports: invalid type: null, expected a sequence"},
      {"snake case key", workload(R"("agent_kind": "vector")").c_str(),
       "agent_kind: unknown field `agent_kind`, expected one of `connector`, `agentKind`, "
       "`version`, `image`, `replicas`, `labels`, `podAnnotations`, `ports`, `resources`, "
       "`persistence`, `volumes`, `maxUnavailable`, `nodeSelector`, `tolerations`, "
       "`priorityClassName`, `topologySpread`, `env`, `podMonitor`"},
      {"route host of the second port",
       workload(R"("ports": [{"name": "a", "port": 1}, {"name": "b", "port": 2,
           "routes": [{"host": 5}]}])")
           .c_str(),
       "ports[1].routes[0].host: invalid type: integer `5`, expected a string"},
      {"skew of the first spread",
       workload(R"("topologySpread": [{"maxSkew": "1",
           "topologyKey": "zone"}])")
           .c_str(),
       "topologySpread[0].maxSkew: invalid type: string \"1\", expected u32"},
      {"env element as text", workload(R"("env": ["A"])").c_str(),
       "env[0]: invalid type: string \"A\", expected struct WorkloadEnv"},
  });
  // 65536 is one above the largest u16. Integers out of range are an invalid value, whereas a
  // number written with a fraction is an invalid type even when it is whole, as 80.0 is.
  expect_read_outcomes<WorkloadPort>({
      {"port too large", R"({"name": "a", "port": 65536})", "port: invalid value: integer `65536`, expected u16"},
      {"negative port", R"({"name": "a", "port": -1})", "port: invalid value: integer `-1`, expected u16"},
      {"fractional port", R"({"name": "a", "port": 80.5})", "port: invalid type: floating point `80.5`, expected u16"},
      {"whole float port", R"({"name": "a", "port": 80.0})", "port: invalid type: floating point `80.0`, expected u16"},
      {"port zero", R"({"name": "a", "port": 0})", "ok"},
  });
  // The text also lacks the required `topologyKey`, yet the foreign key is what gets reported.
  expect_read_outcomes<WorkloadSpread>({
      {"foreign key", R"({"skew": 1})",
       "skew: unknown field `skew`, expected one of `topologyKey`, `maxSkew`, "
       "`whenUnsatisfiable`"},
  });

  // Object and array form of the same three fields must give equal records, defaults included.
  Workload minimal = read_ok<Workload>(workload(""));
  Workload positional = read_ok<Workload>(R"(["c/ns", "vector", "0.40"])");
  EXPECT_EQ(minimal, positional);
  EXPECT_EQ(minimal.replicas, 1u);
  EXPECT_EQ(minimal.agentKind, AgentKind::Vector);
  // Each optional is tested for presence, not for its content: a `maxUnavailable` of 0 would count
  // as set and fail this check.
  EXPECT_FALSE(minimal.image || minimal.resources || minimal.persistence || minimal.maxUnavailable ||
               minimal.priorityClassName || minimal.podMonitor);
  EXPECT_TRUE(minimal.ports.empty() && minimal.volumes.empty() && minimal.env.empty() && minimal.labels.empty() &&
              minimal.nodeSelector.empty());
  // Zero is a value of its own; the default of 1 is for an absent key only.
  EXPECT_EQ(read_ok<Workload>(workload(R"("replicas": 0)")).replicas, 0u);
  // The array stops after the one required field, and the rest take their defaults. The
  // parentheses around the braced record keep the preprocessor from splitting it at its commas.
  EXPECT_EQ(read_ok<WorkloadSpread>(R"(["zone"])"), (WorkloadSpread{"zone", 1, std::nullopt}));
  EXPECT_EQ(read_ok<WorkloadRoute>(R"(["r"])"), (WorkloadRoute{"r", std::nullopt}));
}

TEST(WorkloadRecords, EnvironmentReading) {
  // A missing field is reported at the path of the record that lacks it, an unknown one at a path
  // that ends in the unknown key. The list of expected names changes with its length: one name
  // stands alone, two are joined by "or", more follow "one of". For arrays that are too short the
  // message gives the full field count, so a WorkloadKeyRef says 3 although two elements are
  // enough.
  expect_read_outcomes<WorkloadEnv>({
      {"value without name", R"({"value": "x"})", "missing field `name`"},
      {"integer value", R"({"name": "A", "value": 1})", "value: invalid type: integer `1`, expected a string"},
      {"empty array", "[]", "invalid length 0, expected struct WorkloadEnv with 3 elements"},
      {"both value and source are for the checks",
       R"({"name": "A", "value": "x", "valueFrom": {"fieldRef": {"fieldPath": "metadata.name"}}})", "ok"},
      {"config map ref as empty object", R"({"name": "A", "valueFrom": {"configMapKeyRef": {}}})",
       "valueFrom.configMapKeyRef: missing field `name`"},
      {"config map ref with name only", R"({"name": "A", "valueFrom": {"configMapKeyRef": {"name": "cm"}}})",
       "valueFrom.configMapKeyRef: missing field `key`"},
      {"field path in lower case", R"({"name": "A", "valueFrom": {"fieldRef": {"fieldpath": "x"}}})",
       "valueFrom.fieldRef.fieldpath: unknown field `fieldpath`, expected `fieldPath`"},
      {"resource with a unit", R"({"name": "A", "valueFrom": {"resourceFieldRef":
           {"resource": "limits.cpu", "unit": "1m"}}})",
       "valueFrom.resourceFieldRef.unit: unknown field `unit`, expected `resource` or `divisor`"},
      {"secret ref of one text", R"({"name": "A", "valueFrom": {"secretKeyRef": ["s"]}})",
       "valueFrom.secretKeyRef: invalid length 1, expected struct WorkloadKeyRef with 3 elements"},
      {"optional as a text", R"({"name": "A", "valueFrom": {"secretKeyRef":
           {"key": "k", "name": "s", "optional": "no"}}})",
       "valueFrom.secretKeyRef.optional: invalid type: string \"no\", expected a boolean"},
  });
  // Neither `value` nor `valueFrom` is demanded by the reader.
  WorkloadEnv only_name = read_ok<WorkloadEnv>(R"({"name": "A"})");
  EXPECT_EQ(only_name, (WorkloadEnv{"A", std::nullopt, std::nullopt}));
  // The second element lands in `value`; the source would be the third.
  EXPECT_EQ(read_ok<WorkloadEnv>(R"(["A", "x"])"), (WorkloadEnv{"A", "x", std::nullopt}));
  // An empty array is a valid source because none of its four fields is required.
  WorkloadEnv empty_source = read_ok<WorkloadEnv>(R"({"name": "A", "valueFrom": []})");
  // ASSERT ends the test here, since the next line dereferences the optional and must not do so
  // when it is unset.
  ASSERT_TRUE(empty_source.valueFrom.has_value());
  EXPECT_EQ(*empty_source.valueFrom, WorkloadEnvSource{});
  // Leaving off the third element must keep the field unset and not turn it into false.
  WorkloadKeyRef two = read_ok<WorkloadKeyRef>(R"(["s", "k"])");
  EXPECT_FALSE(two.optional.has_value());
  // An unset optional does not equal false, so this passes only when false was really stored.
  EXPECT_EQ(read_ok<WorkloadKeyRef>(R"(["s", "k", false])").optional, false);
}

TEST(WorkloadRecords, VolumeAndSchedulingReading) {
  // `configMap` is a text on the volume but an object inside a projection, and a row for each
  // place gives it the other's shape. With both required fields missing, `name` is reported, being
  // first in the record. An array too short for the required fields fails on its length and not
  // with a missing field.
  expect_read_outcomes<WorkloadVolume>({
      {"no mount path", R"({"name": "v"})", "missing field `mountPath`"},
      {"neither name nor mount path", R"({"readOnly": false})", "missing field `name`"},
      {"one text", R"(["v"])", "invalid length 1, expected struct WorkloadVolume with 8 elements"},
      {"config map as object", R"({"configMap": {}, "mountPath": "/m", "name": "v"})",
       "configMap: invalid type: map, expected a string"},
      {"projection config map as text", R"({"mountPath": "/m", "name": "v",
           "projected": {"sources": [{"configMap": "cm"}]}})",
       "projected.sources[0].configMap: invalid type: string \"cm\", expected struct "
       "WorkloadProjectedObject"},
      {"projected as empty object", R"({"mountPath": "/m", "name": "v", "projected": {}})",
       "projected: missing field `sources`"},
      {"downward api without items", R"({"mountPath": "/m", "name": "v",
           "projected": {"sources": [{"downwardAPI": {}}]}})",
       "projected.sources[0].downwardAPI: missing field `items`"},
      {"downward item without path", R"({"mountPath": "/m", "name": "v",
           "projected": {"sources": [{"downwardAPI": {"items": [{"fieldPath": "f"}]}}]}})",
       "projected.sources[0].downwardAPI.items[0]: missing field `path`"},
      {"lower-case key", R"({"mountPath": "/m", "name": "v", "readonly": true})",
       "readonly: unknown field `readonly`, expected one of `name`, `mountPath`, `readOnly`, "
       "`configMap`, `secret`, `persistentVolumeClaim`, `emptyDir`, `projected`"},
      {"several sources are for the checks", R"({"configMap": "a", "mountPath": "/m", "name": "v", "secret": "b"})",
       "ok"},
  });
  expect_read_outcomes<WorkloadPersistence>({
      {"empty object", "{}", "missing field `size`"},
      {"size as integer", R"({"size": 10})", "size: invalid type: integer `10`, expected a string"},
  });
  // A map key joins the path just as a field name does, giving `requests.cpu`.
  expect_read_outcomes<WorkloadResources>({
      {"quantity as a number", R"({"requests": {"cpu": 1}})",
       "requests.cpu: invalid type: integer `1`, expected a string"},
      {"foreign key", R"({"cpu": "1"})", "cpu: unknown field `cpu`, expected `requests` or `limits`"},
  });
  // The array form needs one element at least, because `port` is required and comes first.
  expect_read_outcomes<WorkloadPodMonitor>({
      {"port as a number", R"({"port": 9090})", "port: invalid type: integer `9090`, expected a string"},
      {"no port", R"({"path": "/metrics"})", "missing field `port`"},
      {"empty array", "[]", "invalid length 0, expected struct WorkloadPodMonitor with 4 elements"},
  });
  // The reader does not compare the operator with any list of known ones.
  expect_read_outcomes<Toleration>({
      {"any operator text", R"({"operator": "Maybe"})", "ok"},
      {"foreign key", R"({"seconds": 1})",
       "seconds: unknown field `seconds`, expected one of `key`, `operator`, `value`, `effect`"},
  });

  // Two elements cover the required fields, so `readOnly` keeps its default of true.
  WorkloadVolume two = read_ok<WorkloadVolume>(R"(["v", "/m"])");
  EXPECT_TRUE(two.readOnly);
  // False has to win over the default in the array form and, on the next line, in the object form.
  EXPECT_FALSE(read_ok<WorkloadVolume>(R"(["v", "/m", false])").readOnly);
  EXPECT_FALSE(read_ok<WorkloadVolume>(R"({"mountPath": "/m", "name": "v", "readOnly": false})").readOnly);
  // Without required fields, an empty array is as good as an empty object.
  EXPECT_EQ(read_ok<WorkloadEmptyDir>("[]"), WorkloadEmptyDir{});
  EXPECT_EQ(read_ok<WorkloadEmptyDir>("{}"), WorkloadEmptyDir{});
  // `items` may be missing here, while a downward API object without it is refused in the table
  // above.
  WorkloadProjectedObject object = read_ok<WorkloadProjectedObject>(R"({"name": "cm"})");
  EXPECT_TRUE(object.items.empty());
  EXPECT_FALSE(object.optional.has_value());
  EXPECT_EQ(read_ok<WorkloadProjection>("{}"), WorkloadProjection{});
  // A required list has to be present, not filled.
  EXPECT_TRUE(read_ok<WorkloadProjected>(R"({"sources": []})").sources.empty());
  // The only element is the `requests` map itself; `limits`, the second field, stays empty.
  WorkloadResources by_position = read_ok<WorkloadResources>(R"([{"cpu": "1"}])");
  EXPECT_EQ(by_position.requests.at("cpu"), "1");
  EXPECT_TRUE(by_position.limits.empty());
  EXPECT_EQ(read_ok<WorkloadPodMonitor>(R"(["metrics"])").port, "metrics");
  EXPECT_EQ(read_ok<Toleration>("[]"), Toleration{});
}

TEST(WorkloadRecords, Writing) {
  Workload minimal = read_ok<Workload>(workload(""));
  // Four keys and no more: the three required ones and `replicas`, whose default is spelled out.
  // Unset optionals and empty containers leave no trace, not even a null.
  EXPECT_EQ(serialize_workload(minimal), Json::parse(R"({"agentKind": "vector",
      "connector": "c/ns", "replicas": 1, "version": "0.40"})"));
  // Sets each optional field but `replicas`. Lists and maps get an entry because empty ones would
  // not be written. The exception is `resources`, which is given as `{}` to see that a set but
  // empty record survives.
  Workload full = read_ok<Workload>(workload(R"("env": [{"name": "A"}], "image": "i",
      "labels": {"a": "b"}, "maxUnavailable": 1, "nodeSelector": {"n": "1"},
      "persistence": {"size": "1Gi"}, "podAnnotations": {"p": "q"}, "podMonitor": {"port": "m"},
      "ports": [{"name": "m", "port": 9598}], "priorityClassName": "high",
      "resources": {}, "tolerations": [{}], "topologySpread": [{"topologyKey": "zone"}],
      "volumes": [{"name": "v", "mountPath": "/m"}])"));
  Json written = serialize_workload(full);
  std::vector<std::string> order;
  // The keys are collected as the object yields them, so that their order is compared too.
  for (auto it = written.begin(); it != written.end(); ++it) order.push_back(it.key());
  // Alphabetical order: `agentKind` leads although `connector` is the first field. These are 18
  // keys, 3 required, 14 added above and `replicas`.
  EXPECT_EQ(order, (std::vector<std::string>{"agentKind", "connector", "env", "image", "labels", "maxUnavailable",
                                             "nodeSelector", "persistence", "podAnnotations", "podMonitor", "ports",
                                             "priorityClassName", "replicas", "resources", "tolerations",
                                             "topologySpread", "version", "volumes"}));
  // The key `port` has two meanings: a number in `ports`, and in `podMonitor` the name of a port.
  EXPECT_TRUE(written["ports"][0]["port"].is_number_unsigned());
  EXPECT_TRUE(written["podMonitor"]["port"].is_string());
  // The optional is set, so its key is written, while the two empty maps inside are dropped.
  EXPECT_EQ(written["resources"], Json::object());
  EXPECT_EQ(written["tolerations"], Json::parse("[{}]"));
  // Defaults of nested records are written as well, here a `maxSkew` the text above never gave;
  // `readOnly` on the next line is the same case.
  EXPECT_EQ(written["topologySpread"], Json::parse(R"([{"maxSkew": 1, "topologyKey": "zone"}])"));
  EXPECT_EQ(written["volumes"], Json::parse(R"([{"mountPath": "/m", "name": "v", "readOnly": true}])"));

  // A stored false must appear in the text, since leaving it out would read back as unset.
  EXPECT_EQ(write_spec_value(WorkloadKeyRef{"s", "k", false}),
            Json::parse(R"({"key": "k", "name": "s", "optional": false})"));
  EXPECT_EQ(write_spec_value(WorkloadKeyRef{"s", "k", std::nullopt}), Json::parse(R"({"key": "k", "name": "s"})"));
  // The empty `items` vanishes here because its reader does not require the key.
  EXPECT_EQ(write_spec_value(WorkloadProjectedObject{"cm", {}, false}),
            Json::parse(R"({"name": "cm", "optional": false})"));
  EXPECT_EQ(write_spec_value(WorkloadEnvSource{}), Json::object());
  // Here the empty list stays: the reader requires `sources`, so `{}` would be refused. The same
  // goes for `items` on the next line.
  EXPECT_EQ(write_spec_value(WorkloadProjected{}), Json::parse(R"({"sources": []})"));
  EXPECT_EQ(write_spec_value(WorkloadDownwardApi{}), Json::parse(R"({"items": []})"));
  // The values go by field order: name, mount path, `readOnly`, then five unset sources. None of
  // the five may show up as null or as an empty object.
  EXPECT_EQ(write_spec_value(WorkloadVolume{"v", "/m", false, {}, {}, {}, {}, {}}),
            Json::parse(R"({"mountPath": "/m", "name": "v", "readOnly": false})"));
}

TEST(WorkloadRecords, RoundTrip) {
  // Gives all 18 fields and mixes both forms: the second port is an array whose fourth element
  // lists two routes, the last of them `[]`. Volume `p` has three sources and variable `B` four,
  // which is fine here because reading looks at shapes only.
  expect_round_trip<Workload>(R"({"connector": "k8s/telemetry", "agentKind": "vector",
      "version": "0.40.0", "image": "registry/vector", "replicas": 3,
      "labels": {"app": "vector"}, "podAnnotations": {"a": "b"},
      "ports": [{"name": "syslog", "port": 514, "protocol": "UDP"},
                ["http", 8080, "TCP", [{"name": "web", "host": "logs.example.com"}, []]]],
      "resources": {"requests": {"cpu": "500m"}, "limits": {"memory": "1Gi"}},
      "persistence": {"size": "10Gi", "storageClass": "fast"},
      "volumes": [{"name": "cfg", "mountPath": "/etc/cfg", "readOnly": false, "configMap": "cm"},
        {"name": "tmp", "mountPath": "/tmp", "emptyDir": {"sizeLimit": "1Gi", "medium": "Memory"}},
        {"name": "p", "mountPath": "/p", "secret": "s", "persistentVolumeClaim": "c",
         "projected": {"sources": [
           {"configMap": {"name": "cm", "items": [{"key": "k", "path": "p"}], "optional": true}},
           {"secret": ["sec", [], false]},
           {"downwardAPI": {"items": [{"path": "labels", "fieldPath": "metadata.labels"}]}}]}}],
      "maxUnavailable": 1, "nodeSelector": {"pool": "infra"},
      "tolerations": [{"key": "k", "operator": "Exists", "value": "v", "effect": "NoSchedule"}],
      "priorityClassName": "high",
      "topologySpread": [{"topologyKey": "zone", "maxSkew": 2, "whenUnsatisfiable": "DoNotSchedule"}],
      "env": [{"name": "A", "value": "1"}, {"name": "B", "valueFrom": {
        "configMapKeyRef": {"name": "cm", "key": "k", "optional": false},
        "secretKeyRef": ["s", "k"], "fieldRef": {"fieldPath": "metadata.name"},
        "resourceFieldRef": {"resource": "limits.cpu", "divisor": "1m"}}}],
      "podMonitor": {"port": "metrics", "path": "/metrics", "interval": "30s",
        "scrapeTimeout": "10s"}})");
  // Goes through the public entry with parsed JSON. `agentKind` and `version` are missing too, but
  // the wrong type of `connector` is what comes back.
  auto read = deserialize_workload(Json::parse(R"({"connector": 1})"));
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error().to_string(), "connector: invalid type: integer `1`, expected a string");
}

}  // namespace
}  // namespace wick
