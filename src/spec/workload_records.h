// The records of Workload documents: an agent deployment that a Kubernetes
// connector runs, with its pods' ports, resources, storage, volumes,
// scheduling, environment and monitoring. Reading checks shapes only; the
// workload checks judge names, quantities and combinations later.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/agent_kind.h"
#include "core/error.h"
#include "core/json.h"
#include "spec/agent_kind_json.h"
#include "spec/record_table.h"

namespace wick {

// ---- ports and scheduling ----

struct WorkloadRoute {
  // Both texts may be absent. The array form fills `name` first, so `["r"]` is a route named "r"
  // without a host.
  std::optional<std::string> name;
  std::optional<std::string> host;
  // A field added later is compared without a change here, but its type needs an equality of its
  // own, or this operator ends up deleted.
  friend bool operator==(const WorkloadRoute&, const WorkloadRoute&) = default;
};
// The tag's type alone picks the overload, so generic code can ask for the table of a record type
// it only knows as a template parameter.
const RecordTable& record_table(RecordTag<WorkloadRoute>);

struct WorkloadPort {
  std::string name;
  // Reading takes 0 to 65535. 65536 and -1 fail as invalid values, 80.0 as an invalid type, while
  // 0 passes.
  std::uint16_t port = 0;
  std::optional<std::string> protocol;
  std::vector<WorkloadRoute> routes;
  friend bool operator==(const WorkloadPort&, const WorkloadPort&) = default;
};
const RecordTable& record_table(RecordTag<WorkloadPort>);

struct WorkloadSpread {
  std::string topologyKey;
  // An absent key gives 1, and writing spells the 1 out, so `["zone"]` comes back as `{"maxSkew":
  // 1, "topologyKey": "zone"}`.
  std::uint32_t maxSkew = 1;
  std::optional<std::string> whenUnsatisfiable;
  friend bool operator==(const WorkloadSpread&, const WorkloadSpread&) = default;
};
const RecordTable& record_table(RecordTag<WorkloadSpread>);

// No field is required: `{}` and `[]` both read as the empty toleration, which is written as `{}`.
struct Toleration {
  std::optional<std::string> key;
  // `operator` is a C++ keyword, hence the underscore. The text is kept as it comes, so even
  // "Maybe" reads.
  std::optional<std::string> operator_;  // key `operator`
  std::optional<std::string> value;
  std::optional<std::string> effect;
  friend bool operator==(const Toleration&, const Toleration&) = default;
};
const RecordTable& record_table(RecordTag<Toleration>);

// Resource name to quantity, both as text.
struct WorkloadResources {
  // A quantity has to be a JSON string: `{"cpu": 1}` fails at `requests.cpu`. Either map may be
  // left out and is then empty.
  std::map<std::string, std::string> requests;
  std::map<std::string, std::string> limits;
  friend bool operator==(const WorkloadResources&, const WorkloadResources&) = default;
};
const RecordTable& record_table(RecordTag<WorkloadResources>);

// `port` names one of the workload's ports.
struct WorkloadPodMonitor {
  // Text, unlike WorkloadPort::port: the number 9090 is refused here.
  std::string port;
  std::optional<std::string> path;
  std::optional<std::string> interval;
  std::optional<std::string> scrapeTimeout;
  friend bool operator==(const WorkloadPodMonitor&, const WorkloadPodMonitor&) = default;
};
const RecordTable& record_table(RecordTag<WorkloadPodMonitor>);

// ---- environment ----

struct WorkloadKeyRef {
  std::string name;
  std::string key;
  // Unset and false are different states. `["s", "k"]` leaves it unset and writes no key, `["s",
  // "k", false]` writes `"optional": false`.
  std::optional<bool> optional;
  friend bool operator==(const WorkloadKeyRef&, const WorkloadKeyRef&) = default;
};
const RecordTable& record_table(RecordTag<WorkloadKeyRef>);

struct WorkloadFieldRef {
  std::string fieldPath;
  friend bool operator==(const WorkloadFieldRef&, const WorkloadFieldRef&) = default;
};
const RecordTable& record_table(RecordTag<WorkloadFieldRef>);

struct WorkloadResourceFieldRef {
  std::string resource;
  std::optional<std::string> divisor;
  friend bool operator==(const WorkloadResourceFieldRef&, const WorkloadResourceFieldRef&) = default;
};
const RecordTable& record_table(RecordTag<WorkloadResourceFieldRef>);

// Reading does not insist on exactly one source: none and all four both pass.
struct WorkloadEnvSource {
  std::optional<WorkloadKeyRef> configMapKeyRef;
  std::optional<WorkloadKeyRef> secretKeyRef;
  std::optional<WorkloadFieldRef> fieldRef;
  std::optional<WorkloadResourceFieldRef> resourceFieldRef;
  friend bool operator==(const WorkloadEnvSource&, const WorkloadEnvSource&) = default;
};
const RecordTable& record_table(RecordTag<WorkloadEnvSource>);

struct WorkloadEnv {
  std::string name;
  // May stand beside `valueFrom`, or both may be missing; reading accepts either.
  std::optional<std::string> value;
  // `"valueFrom": []` gives a set optional that holds an empty source, which is not the same as
  // leaving the key out.
  std::optional<WorkloadEnvSource> valueFrom;
  friend bool operator==(const WorkloadEnv&, const WorkloadEnv&) = default;
};
const RecordTable& record_table(RecordTag<WorkloadEnv>);

// ---- storage and volumes ----

struct WorkloadPersistence {
  // Required and kept as text, so "10Gi" is not parsed here and the number 10 is refused.
  std::string size;
  std::optional<std::string> storageClass;
  friend bool operator==(const WorkloadPersistence&, const WorkloadPersistence&) = default;
};
const RecordTable& record_table(RecordTag<WorkloadPersistence>);

struct WorkloadEmptyDir {
  std::optional<std::string> sizeLimit;
  std::optional<std::string> medium;
  friend bool operator==(const WorkloadEmptyDir&, const WorkloadEmptyDir&) = default;
};
const RecordTable& record_table(RecordTag<WorkloadEmptyDir>);

struct WorkloadKeyPath {
  std::string key;
  std::string path;
  friend bool operator==(const WorkloadKeyPath&, const WorkloadKeyPath&) = default;
};
const RecordTable& record_table(RecordTag<WorkloadKeyPath>);

struct WorkloadProjectedObject {
  std::string name;
  // May be left out, and an empty list is not written.
  std::vector<WorkloadKeyPath> items;
  std::optional<bool> optional;
  friend bool operator==(const WorkloadProjectedObject&, const WorkloadProjectedObject&) = default;
};
const RecordTable& record_table(RecordTag<WorkloadProjectedObject>);

struct WorkloadFieldPath {
  std::string path;
  std::string fieldPath;
  friend bool operator==(const WorkloadFieldPath&, const WorkloadFieldPath&) = default;
};
const RecordTable& record_table(RecordTag<WorkloadFieldPath>);

struct WorkloadDownwardApi {
  // Required, unlike the items of WorkloadProjectedObject. An empty list is therefore still
  // written as `[]`, because `{}` could not be read back.
  std::vector<WorkloadFieldPath> items;
  friend bool operator==(const WorkloadDownwardApi&, const WorkloadDownwardApi&) = default;
};
const RecordTable& record_table(RecordTag<WorkloadDownwardApi>);

struct WorkloadProjection {
  std::optional<WorkloadProjectedObject> configMap;
  std::optional<WorkloadProjectedObject> secret;
  std::optional<WorkloadDownwardApi> downwardAPI;
  friend bool operator==(const WorkloadProjection&, const WorkloadProjection&) = default;
};
const RecordTable& record_table(RecordTag<WorkloadProjection>);

struct WorkloadProjected {
  // The key must be there but the list may be empty, and it is written even then.
  std::vector<WorkloadProjection> sources;
  friend bool operator==(const WorkloadProjected&, const WorkloadProjected&) = default;
};
const RecordTable& record_table(RecordTag<WorkloadProjected>);

// `configMap`, `secret` and `persistentVolumeClaim` name the source objects.
struct WorkloadVolume {
  std::string name;
  std::string mountPath;
  // True when absent and written in either case; only an explicit false makes it false.
  bool readOnly = true;
  // A plain name, where WorkloadProjection::configMap is an object. More than one source may be
  // set as far as reading goes.
  std::optional<std::string> configMap;
  std::optional<std::string> secret;
  std::optional<std::string> persistentVolumeClaim;
  std::optional<WorkloadEmptyDir> emptyDir;
  std::optional<WorkloadProjected> projected;
  friend bool operator==(const WorkloadVolume&, const WorkloadVolume&) = default;
};
const RecordTable& record_table(RecordTag<WorkloadVolume>);

// ---- the workload ----

struct Workload {
  // The three required fields come first, so the array form may stop after them: `["c/ns",
  // "vector", "0.40"]` is a whole workload. A field put in between would shift the meaning of such
  // arrays.
  std::string connector;  // "<cluster>/<namespace>"
  // The initial value does not stand in for a missing key: a document without `agentKind` is
  // refused.
  AgentKind agentKind = AgentKind::Vector;
  std::string version;
  std::optional<std::string> image;
  // An absent key gives 1, an explicit 0 stays 0, and null is refused instead of taking the
  // default.
  std::uint32_t replicas = 1;
  std::map<std::string, std::string> labels;
  std::map<std::string, std::string> podAnnotations;
  // An absent key means no ports, null is refused, and an empty list is left out when written.
  std::vector<WorkloadPort> ports;
  std::optional<WorkloadResources> resources;
  std::optional<WorkloadPersistence> persistence;
  std::vector<WorkloadVolume> volumes;
  std::optional<std::uint32_t> maxUnavailable;
  std::map<std::string, std::string> nodeSelector;
  std::vector<Toleration> tolerations;
  std::optional<std::string> priorityClassName;
  std::vector<WorkloadSpread> topologySpread;
  std::vector<WorkloadEnv> env;
  std::optional<WorkloadPodMonitor> podMonitor;
  friend bool operator==(const Workload&, const Workload&) = default;
};
const RecordTable& record_table(RecordTag<Workload>);

// Entry: a failure carries a SpecReadError (record_reader.h).
Result<Workload> deserialize_workload(Json value);
// Keys come out in alphabetical order, not in field order. Unset optionals and empty lists and
// maps of the workload are left out, while `replicas` is there even at its default.
Json serialize_workload(const Workload& workload);

}  // namespace wick
