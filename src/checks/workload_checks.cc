/*
 * Applies the rules for one parsed Workload and appends a finding for each broken one, going on
 * after a failure so that a single pass reports faults in different fields together.
 * `check_workload` creates a WorkloadCheck for the call, and `run` walks the fields in a fixed
 * order that is also the order of the findings. Accepted port, route, env and volume names collect
 * in sets for the uniqueness tests. The pod monitor looks its port up in one of them, so ports are
 * checked before it. Free helpers return the reason for a refusal, or nothing, and the members
 * turn it into a finding.
 */
#include "checks/workload_checks.h"

#include <set>
#include <string>

#include "checks/diagnostic_builders.h"
#include "checks/workload_values.h"
#include "core/names.h"
#include "core/unicode.h"
#include "spec/lenient_version.h"
#include "spec/workload_records.h"

namespace wick {
namespace {

// `mount_path_ok` refuses these directories and what lies below them. The text that follows
// repeats the list for the message, so the two must be changed together.
constexpr std::string_view kReservedMountDirs[] = {"/etc/vector", "/var/lib/vector", "/var/run/secrets", "/tmp"};
constexpr std::string_view kReservedMountText = "/etc/vector, /var/lib/vector, /var/run/secrets, /tmp";
// Compared whole by `check_volume`: "data" is refused, "data1" is not.
constexpr std::string_view kReservedVolumeNames[] = {"tmp", "data", "identity", "bootstrap"};

// clang-format off
bool has_white_space(std::string_view text) {
  // Works on code points because a byte test would misfire: U+00A0 is encoded as C2 A0, but the
  // byte A0 also ends the letter U+00E0, which is C3 A0.
  for (char32_t c : decode_utf8(text)) {
    switch (c) {
      case 0x09: case 0x0a: case 0x0b: case 0x0c: case 0x0d: case 0x20: case 0x85: case 0xa0:
      case 0x1680: case 0x2028: case 0x2029: case 0x202f: case 0x205f: case 0x3000:
        return true;
      default:
        // A run of eleven space characters, tested as a range. U+200B, the zero width space, lies
        // just outside it and does not count.
        if (c >= 0x2000 && c <= 0x200a) return true;
    }
  }
  return false;
}
// clang-format on

// One call's findings and working sets.
class WorkloadCheck {
 public:
  // Keeps a view and a reference, so the file name and the vector must outlive this object.
  WorkloadCheck(std::string_view file, std::vector<Diagnostic>& out) : file_(file), out_(out) {}

  // Takes the path before the message, whereas `add_finding` wants the message first. All three
  // are strings, so a swapped pair could go unnoticed at a call.
  void add(std::string_view code, std::string_view path, std::string message) {
    add_finding(out_, file_, code, std::move(message), path);
  }

  // Meant for one call per object: the name sets are not cleared, so a second call would report
  // names of the first Workload as repeats.
  void run(std::string_view name, const Workload& w);

 private:
  void check_ports(std::string_view name, bool name_ok, const Workload& w);
  void check_env(const WorkloadEnv& env);
  void check_volume(const WorkloadVolume& volume);

  std::string_view file_;
  std::vector<Diagnostic>& out_;
  // Holds accepted names alone. A name refused for its form stays out, so the pod monitor cannot
  // refer to it.
  std::set<std::string, std::less<>> port_names_;
  // Shared by the routes of all ports, so two ports cannot use the same route name.
  std::set<std::string, std::less<>> route_names_;
  std::set<std::string, std::less<>> env_names_;
  std::set<std::string, std::less<>> volume_names_;
};

// Splits at the first slash. "c1/ns/x" therefore gives the namespace "ns/x", which is no DNS label
// because of its slash. The cluster may be a dotted DNS name, the namespace must be a single
// label.
bool check_connector(std::string_view connector) {
  std::size_t slash = connector.find('/');
  if (slash == std::string_view::npos) return false;
  return is_dns_name(connector.substr(0, slash)) && is_dns_label(connector.substr(slash + 1), 63);
}

bool label_ok(const std::string& key, const std::string& value) {
  return check_label_key(key).ok() && is_valid_label_value(value);
}

void WorkloadCheck::run(std::string_view name, const Workload& w) {
  // Kept for `check_ports`, which builds default route names from this name and must not report
  // the same fault again.
  const bool name_ok = is_dns_label(name, 52);
  if (!name_ok) {
    add("workload.name", "metadata.name", "a Workload's name is a DNS label of at most 52 characters");
  }
  if (!check_connector(w.connector)) {
    add("workload.connector", "spec.connector", "connector " + quoted(w.connector) + " is not <cluster>/<namespace>");
  }
  if (w.agentKind != AgentKind::Vector) add("workload.agent_kind", "spec.agentKind", "Workloads run Vector");
  // The white space test stands beside the parser, so a version with a space or no-break space is
  // refused however lenient the parser is.
  if (!parse_lenient_version(w.version) || has_white_space(w.version)) {
    add("workload.version", "spec.version", "version " + quoted(w.version) + " is not a Vector version");
  }
  // A missing image passes, an empty one does not. In an image reference ':' introduces a tag and
  // '@' a digest, so "repo:1" is refused.
  if (w.image && (w.image->empty() || w.image->find_first_of(" :@") != std::string::npos)) {
    add("workload.image", "spec.image", "image is a repository without tag or digest");
  }
  // 100 passes and 101 is refused. Zero gives no finding here.
  if (w.replicas > 100) add("workload.replicas", "spec.replicas", "replicas is at most 100");
  // A separate loop from the next one, so the findings on the k8s. prefix precede those on invalid
  // labels. A label that breaks both rules is reported by both loops.
  for (const auto& [key, value] : w.labels) {
    if (key.starts_with("k8s.")) {
      add("workload.labels", "spec.labels", "label " + quoted(key) + ": k8s.* labels come from the connector");
    }
  }
  for (const auto& [key, value] : w.labels) {
    if (!label_ok(key, value)) add("workload.labels", "spec.labels", "invalid label " + quoted(key));
  }
  for (const auto& [key, value] : w.podAnnotations) {
    // The reserved test is reached by well-formed keys alone, so an annotation gives at most one
    // finding. Its value is not examined.
    if (!check_label_key(key).ok()) {
      add("workload.pod_annotations", "spec.podAnnotations",
          "annotation " + quoted(key) + " is not a key like example.com/name");
    } else if (is_reserved_pod_annotation(key)) {
      add("workload.pod_annotations", "spec.podAnnotations",
          "annotation " + quoted(key) + " is the connector's or changes the pods' security profile");
    }
  }
  check_ports(name, name_ok, w);
  for (const WorkloadSpread& spread : w.topologySpread) {
    // However many parts of an entry are wrong, it gives one finding, whose message lists the
    // three rules. A missing `whenUnsatisfiable` passes, and the comparison is case-sensitive.
    bool ok = check_label_key(spread.topologyKey).ok() && spread.maxSkew >= 1 && spread.maxSkew <= 10 &&
              (!spread.whenUnsatisfiable || *spread.whenUnsatisfiable == "ScheduleAnyway" ||
               *spread.whenUnsatisfiable == "DoNotSchedule");
    if (!ok) {
      add("workload.topology_spread", "spec.topologySpread",
          "topologySpread " + quoted(spread.topologyKey) +
              ": a label key, maxSkew 1 to 10, whenUnsatisfiable ScheduleAnyway or DoNotSchedule");
    }
  }
  for (const WorkloadEnv& env : w.env) check_env(env);
  if (w.podMonitor) {
    const WorkloadPodMonitor& monitor = *w.podMonitor;
    // A port refused for its name is not in the set, so a monitor that names it is reported as
    // well.
    if (!port_names_.contains(monitor.port)) {
      add("workload.pod_monitor", "spec.podMonitor.port",
          "podMonitor port " + quoted(monitor.port) + " is not one of the Workload's ports");
    }
    // Emptiness is tested before the first character is read.
    if (monitor.path && (monitor.path->empty() || (*monitor.path)[0] != '/' || has_white_space(*monitor.path))) {
      add("workload.pod_monitor", "spec.podMonitor.path", "podMonitor path is an absolute URL path");
    }
    // Pairs the field name with a pointer to the optional, so one loop serves both and the name
    // also completes the path. Hence `*value` below is the optional and `**value` its text.
    const std::pair<const char*, const std::optional<std::string>*> durations[] = {
        {"interval", &monitor.interval}, {"scrapeTimeout", &monitor.scrapeTimeout}};
    for (const auto& [field, value] : durations) {
      if (*value && !is_scrape_duration(**value)) {
        add("workload.pod_monitor", std::string("spec.podMonitor.") + field,
            std::string("podMonitor ") + field + " " + quoted(**value) + " is not a duration like 30s or 1m");
      }
    }
  }
  if (w.resources) {
    for (const auto* entries : {&w.resources->requests, &w.resources->limits}) {
      for (const auto& [key, value] : *entries) {
        // An unknown resource and a bad amount share one message: gpu = "1" fails on the key, cpu
        // = "-1" on the quantity.
        bool ok = (key == "cpu" || key == "memory" || key == "ephemeral-storage") && is_quantity(value);
        if (!ok) {
          add("workload.resources", "spec.resources",
              key + " = " + quoted(value) + ": cpu, memory or ephemeral-storage with a quantity");
        }
      }
    }
  }
  if (w.persistence) {
    // Once persistence is given, its size is checked unconditionally, its storage class just when
    // set.
    if (!is_quantity(w.persistence->size)) {
      add("workload.persistence", "spec.persistence.size",
          "size " + quoted(w.persistence->size) + " is not a quantity");
    }
    if (w.persistence->storageClass && !is_dns_name(*w.persistence->storageClass)) {
      add("workload.persistence", "spec.persistence.storageClass", "storageClass is a DNS name");
    }
  }
  for (const WorkloadVolume& volume : w.volumes) check_volume(volume);
  for (const Toleration& toleration : w.tolerations) {
    // The field has a trailing underscore because `operator` is a C++ keyword.
    const auto& op = toleration.operator_;
    const auto& effect = toleration.effect;
    // An unset operator or effect passes, so an empty toleration is accepted. Spelling is exact:
    // "exists" is refused. If both are wrong, the entry still gives one finding.
    bool bad_op = op && *op != "Equal" && *op != "Exists";
    bool bad_effect = effect && *effect != "NoSchedule" && *effect != "PreferNoSchedule" && *effect != "NoExecute";
    if (bad_op || bad_effect) {
      add("workload.toleration", "spec.tolerations",
          "a toleration's operator is Equal or Exists, its effect NoSchedule, PreferNoSchedule or "
          "NoExecute");
    }
  }
  if (w.priorityClassName && !is_dns_name(*w.priorityClassName)) {
    add("workload.priority_class", "spec.priorityClassName", "priorityClassName is a DNS name");
  }
}

// A port with a refused name still has its number, protocol and routes checked, and its name still
// goes into the default route names.
void WorkloadCheck::check_ports(std::string_view name, bool name_ok, const Workload& w) {
  for (const WorkloadPort& port : w.ports) {
    // "UP" given twice is reported twice for its form, as it never enters the set.
    if (is_dns_label(port.name, 15) && !port_names_.contains(port.name)) {
      port_names_.insert(port.name);
    } else {
      add("workload.port", "spec.ports",
          "port name " + quoted(port.name) + " must be a unique DNS label of at most 15 characters");
    }
    if (port.port == 0 || port.port == 8686) {
      add("workload.port", "spec.ports",
          "port " + std::to_string(port.port) + " is not available (8686 is the Vector API's)");
    }
    // An unset protocol passes. "udp" in lower case is refused even without routes, and "UDP" is
    // refused as soon as the port has one.
    if (port.protocol && !(*port.protocol == "TCP" || (*port.protocol == "UDP" && port.routes.empty()))) {
      add("workload.port", "spec.ports", "protocol " + quoted(*port.protocol) + ": TCP, or UDP without routes");
    }
    for (const WorkloadRoute& route : port.routes) {
      // Workload web and port http give "web-http". A route named so explicitly competes with the
      // default, as both go into the same set.
      const std::string effective = route.name ? *route.name : std::string(name) + "-" + port.name;
      // Valid parts can still make a name that is too long: 52 characters, a dash and 15 more are
      // 68, over the limit of 63.
      bool form_ok = is_dns_label(effective, 63);
      // A default name built from a refused Workload name was reported with it.
      bool report_form = !form_ok && (route.name || name_ok);
      // A name reported for its form is not a name the Workload has: it
      // takes no part in the uniqueness test, so it is reported once.
      bool repeated = !report_form && !route_names_.insert(effective).second;
      // With the Workload name "Web" and two unnamed routes on port http, the first "Web-http"
      // enters the set without a finding and the second is reported as a repeat.
      if (report_form || repeated) {
        add("workload.route", "spec.ports",
            "route name " + quoted(effective) + " must be a unique DNS label of at most 63 characters");
      }
      if (route.host && !is_dns_name(*route.host)) {
        add("workload.route", "spec.ports", "route host " + quoted(*route.host) + " is not a DNS name");
      }
    }
  }
}

// Returns the first reason to refuse the value, or nothing if it passes. The order matters: the
// early returns ensure that `valueFrom` is set and names a single source before it is dereferenced
// further down. An empty text counts as a value, since presence is tested and not content.
std::optional<std::string> env_value_reason(const WorkloadEnv& env) {
  if (!env.value && !env.valueFrom) return "names value or valueFrom";
  if (env.value && env.valueFrom) return "names value or valueFrom, not both";
  if (!env.valueFrom) return std::nullopt;
  const WorkloadEnvSource& from = *env.valueFrom;
  // Each presence flag adds 0 or 1, so the sum is the number of sources named.
  int refs = from.configMapKeyRef.has_value() + from.secretKeyRef.has_value() + from.fieldRef.has_value() +
             from.resourceFieldRef.has_value();
  if (refs != 1) {
    return "valueFrom names exactly one of configMapKeyRef, secretKeyRef, fieldRef, "
           "resourceFieldRef";
  }
  // Both references have the same type and rules, so one pointer stands for whichever is set. Null
  // means that the source is one of the two field kinds.
  const WorkloadKeyRef* key_ref = from.configMapKeyRef ? &*from.configMapKeyRef
                                  : from.secretKeyRef  ? &*from.secretKeyRef
                                                       : nullptr;
  if (key_ref) {
    if (is_dns_name(key_ref->name) && is_object_key(key_ref->key)) return std::nullopt;
    return quoted(key_ref->name) + "/" + quoted(key_ref->key) + " is not an object name and key";
  }
  if (from.fieldRef) {
    if (is_downward_api_env_field(from.fieldRef->fieldPath)) return std::nullopt;
    return "fieldRef " + quoted(from.fieldRef->fieldPath) + " is not a pod field of the downward API";
  }
  // Exactly one source is set and the other three are ruled out above, so this optional has a
  // value.
  const WorkloadResourceFieldRef& resource = *from.resourceFieldRef;
  if (is_downward_api_resource(resource.resource) && (!resource.divisor || is_quantity(*resource.divisor))) {
    return std::nullopt;
  }
  return "resourceFieldRef " + quoted(resource.resource) +
         ": limits or requests of cpu, memory, ephemeral-storage, a quantity as divisor";
}

void WorkloadCheck::check_env(const WorkloadEnv& env) {
  if (is_env_name(env.name) && !env_names_.contains(env.name)) {
    // Recorded before the prefix test, so a second "VECTOR_X" is reported as a repeat and not as
    // reserved again. The prefixes include the underscore: "VECTORX" passes.
    env_names_.insert(env.name);
    if (env.name.starts_with("VECTOR_") || env.name.starts_with("GLIMMERWICK_") || env.name.starts_with("LD_")) {
      add("workload.env", "spec.env",
          "env name " + quoted(env.name) + ": VECTOR_*, GLIMMERWICK_* and LD_* are reserved");
    }
  } else {
    add("workload.env", "spec.env", "env name " + quoted(env.name) + " must be a unique identifier");
  }
  // Examined even if the name was refused, so one entry can give a finding for its name and
  // another for its value.
  if (auto reason = env_value_reason(env)) {
    add("workload.env", "spec.env", "env " + quoted(env.name) + ": " + *reason);
  }
}

// An object without items passes on its name alone.
bool projected_object_ok(const WorkloadProjectedObject& object) {
  if (!is_dns_name(object.name)) return false;
  for (const WorkloadKeyPath& item : object.items) {
    if (!is_object_key(item.key) || !is_relative_item_path(item.path)) return false;
  }
  return true;
}

std::optional<std::string> projection_reason(const WorkloadProjection& source) {
  int set = source.configMap.has_value() + source.secret.has_value() + source.downwardAPI.has_value();
  if (set != 1) return "a projected source names exactly one of configMap, secret, downwardAPI";
  const WorkloadProjectedObject* object = source.configMap ? &*source.configMap
                                          : source.secret  ? &*source.secret
                                                           : nullptr;
  if (object) {
    if (projected_object_ok(*object)) return std::nullopt;
    return "projected " + quoted(object->name) + ": an object name, keys and relative paths without ..";
  }
  // An empty item list is refused from the start. After the first bad item, `ok` short-circuits
  // the remaining tests.
  bool ok = !source.downwardAPI->items.empty();
  for (const WorkloadFieldPath& item : source.downwardAPI->items) {
    // Volumes and env entries use different field tests: "metadata.labels" is accepted here but
    // refused for an env entry.
    ok = ok && is_relative_item_path(item.path) && is_downward_api_volume_field(item.fieldPath);
  }
  if (ok) return std::nullopt;
  return "projected downwardAPI: relative paths and metadata fields (name, namespace, uid, "
         "labels, annotations)";
}

// Looks inside the two sources that have a structure of their own and returns the first fault.
// They are tested independently, because a volume that names both still gets here after its source
// count was reported.
std::optional<std::string> volume_reason(const WorkloadVolume& volume) {
  if (volume.emptyDir) {
    const WorkloadEmptyDir& dir = *volume.emptyDir;
    if (dir.sizeLimit && !is_quantity(*dir.sizeLimit)) return "emptyDir sizeLimit is not a quantity";
    if (dir.medium && *dir.medium != "Memory") return "emptyDir medium is Memory or left out";
  }
  if (volume.projected) {
    if (volume.projected->sources.empty()) return "projected has no sources";
    for (const WorkloadProjection& source : volume.projected->sources) {
      if (auto reason = projection_reason(source)) return reason;
    }
  }
  return std::nullopt;
}

bool mount_path_ok(std::string_view path) {
  // Two dots are refused anywhere, even within a name as in "/a/b..c".
  if (path.empty() || path[0] != '/' || path.find("..") != std::string_view::npos) return false;
  for (std::string_view dir : kReservedMountDirs) {
    // The character after the directory must be a slash, so "/tmp/x" is refused and "/tmpfiles"
    // passes. The size test keeps that index inside the path.
    if (path == dir || (path.starts_with(dir) && path.size() > dir.size() && path[dir.size()] == '/')) {
      return false;
    }
  }
  return true;
}

// The tests for name, source count, source contents, object name and mount path do not depend on
// one another, so a volume can give up to five findings.
void WorkloadCheck::check_volume(const WorkloadVolume& volume) {
  bool reserved = false;
  for (std::string_view r : kReservedVolumeNames) reserved = reserved || volume.name == r;
  if (is_dns_label(volume.name, 63) && !reserved && !volume_names_.contains(volume.name)) {
    volume_names_.insert(volume.name);
  } else {
    add("workload.volume", "spec.volumes",
        "volume name " + quoted(volume.name) + " is reserved, repeated or no DNS label");
  }
  int sources = volume.configMap.has_value() + volume.secret.has_value() + volume.persistentVolumeClaim.has_value() +
                volume.emptyDir.has_value() + volume.projected.has_value();
  if (sources != 1) {
    add("workload.volume", "spec.volumes",
        "volume " + quoted(volume.name) +
            " names exactly one of configMap, secret, persistentVolumeClaim, emptyDir, projected");
  }
  if (auto reason = volume_reason(volume)) {
    add("workload.volume", "spec.volumes", "volume " + quoted(volume.name) + ": " + *reason);
  }
  // The loop stops at the first bad name, so configMap "Bad" with secret "bad_" gives one finding.
  for (const auto* object : {&volume.configMap, &volume.secret, &volume.persistentVolumeClaim}) {
    if (*object && !is_dns_name(**object)) {
      add("workload.volume", "spec.volumes", "volume " + quoted(volume.name) + ": the object is a DNS name");
      break;
    }
  }
  if (!mount_path_ok(volume.mountPath)) {
    add("workload.volume", "spec.volumes",
        "mountPath " + quoted(volume.mountPath) + " must be absolute and outside " + std::string(kReservedMountText));
  }
}

}  // namespace

void check_workload(std::string_view file, std::string_view name, const Workload& workload,
                    std::vector<Diagnostic>& diagnostics) {
  // The temporary lives for this statement, which gives every Workload fresh name sets.
  WorkloadCheck(file, diagnostics).run(name, workload);
}

}  // namespace wick
