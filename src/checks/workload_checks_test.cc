/*
 * Exercises the Workload rules with tables of TOML fragments and the exact findings each must
 * give, in order. The helper `workload` joins a name, a base with the required fields and a body
 * into a document, and `rule_findings` returns the results as lines of code, path and message.
 * Rows of the first test vary the name and the base, later ones the body. Many rows break several
 * rules at once, which pins down both the order of the findings and the cases where one fault must
 * not be reported twice. A change to a message has to be made here too.
 */
#include "checks/workload_checks.h"

#include <gtest/gtest.h>

#include "checks/testing/rule_findings.h"

namespace wick {
namespace {

using testing::rule_findings;
using testing::spec_text;
using Lines = std::vector<std::string>;

// The smallest set of fields that gives no findings by itself. The final newline matters, as
// callers append further keys directly behind it.
constexpr const char* kBase = "connector = \"c1/ns\"\nagentKind = \"vector\"\nversion = \"0.40.0\"\n";

// `body` comes last so that it can open tables such as [[spec.ports]]. Plain keys of the spec must
// precede such a table within a body, or TOML would assign them to the table. A row that needs a
// different connector, kind or version passes its own `base`.
Lines workload(std::string_view name, std::string_view body, std::string_view base = kBase) {
  return rule_findings("workloads/w.toml", spec_text("Workload", name, std::string(base) + std::string(body)));
}

// The 53-character name breaks the Workload rule alone, while "web-" also breaks the general name
// rule, whose finding comes first. The connector rows cover no slash, a second slash and an empty
// namespace. The versions show how lenient the check is: "1" and "v0.40" pass, but a leading space
// or a no-break space at the end is refused. The row with 101 replicas is one over the limit.
TEST(CheckWorkload, NameConnectorKindVersionImage) {
  // The longest name allowed. With one more letter it becomes the row that must fail.
  const std::string name52(52, 'a');
  struct Case {
    const char* name;
    std::string metadata_name;
    // Rows that spoil the connector, kind or version write out a full base, because TOML does not
    // allow a key to be defined twice. The image and replicas rows can append to `kBase`.
    std::string base;
    Lines expected;
  } cases[] = {
      {"valid", "web", kBase, {}},
      {"52-character name", name52, kBase, {}},
      {"53-character name",
       name52 + "a",
       kBase,
       {"workload.name|metadata.name|a Workload's name is a DNS label of at most 52 characters"}},
      {"name ending in dash",
       "web-",
       kBase,
       {"spec.invalid_name|metadata.name|invalid Workload name \"web-\"",
        "workload.name|metadata.name|a Workload's name is a DNS label of at most 52 characters"}},
      {"connector without slash",
       "web",
       "connector = \"c1\"\nagentKind = \"vector\"\nversion = \"1\"",
       {"workload.connector|spec.connector|connector \"c1\" is not <cluster>/<namespace>"}},
      {"connector with second slash",
       "web",
       "connector = \"c1/ns/x\"\nagentKind = \"vector\"\nversion = \"1\"",
       {"workload.connector|spec.connector|connector \"c1/ns/x\" is not <cluster>/<namespace>"}},
      {"connector empty namespace",
       "web",
       "connector = \"c1/\"\nagentKind = \"vector\"\nversion = \"1\"",
       {"workload.connector|spec.connector|connector \"c1/\" is not <cluster>/<namespace>"}},
      {"telegraf",
       "web",
       "connector = \"c/n\"\nagentKind = \"telegraf\"\nversion = \"1\"",
       {"workload.agent_kind|spec.agentKind|Workloads run Vector"}},
      {"leading space in version",
       "web",
       "connector = \"c/n\"\nagentKind = \"vector\"\nversion = \" 1.2\"",
       {"workload.version|spec.version|version \" 1.2\" is not a Vector version"}},
      {"no-break space inside version",
       "web",
       "connector = \"c/n\"\nagentKind = \"vector\"\nversion = \"1.2\\u00a0\"",
       {"workload.version|spec.version|version \"1.2\u00a0\" is not a Vector version"}},
      {"lenient version", "web", "connector = \"c/n\"\nagentKind = \"vector\"\nversion = \"v0.40\"", {}},
      {"image with tag",
       "web",
       std::string(kBase) + "image = \"repo:1\"",
       {"workload.image|spec.image|image is a repository without tag or digest"}},
      {"empty image",
       "web",
       std::string(kBase) + "image = \"\"",
       {"workload.image|spec.image|image is a repository without tag or digest"}},
      {"replicas bounds",
       "web",
       std::string(kBase) + "replicas = 101",
       {"workload.replicas|spec.replicas|replicas is at most 100"}},
  };
  // The body stays empty here, so a finding can come from the name or the base alone.
  for (const Case& c : cases) EXPECT_EQ(workload(c.metadata_name, "", c.base), c.expected) << c.name;
}

// In the ports row the first "http" is accepted and reported for 8686 alone. The second is a
// repeat, has number 0 and a lower-case protocol, which makes three findings. "UP" fails twice for
// its form, and "u" fails for having a route on UDP. In the first route row the unnamed route
// takes "web-http", the next two repeat it, and the last one fails both for its name and for its
// host.
TEST(CheckWorkload, LabelsAnnotationsPorts) {
  struct Case {
    const char* name;
    // Varied because default route names start with it: the same routes give different findings
    // under "web" and under "Web".
    std::string metadata_name;
    std::string body;
    // With the Workload "Web", a default "Web-http" is not reported for its form, as the
    // Workload's name already was. It still enters the set, so a second default is a repeat. A
    // route that spells out "Web-http" is reported and stays out, so the default after it gives no
    // finding. In the last row both parts are valid, but 52 + 1 + 15 = 68 characters exceed 63.
    Lines expected;
  } cases[] = {
      {"k8s label then invalid label",
       "web",
       "labels = { \"k8s.app\" = \"x\", ok = \"a\\nb\" }",
       {"workload.labels|spec.labels|label \"k8s.app\": k8s.* labels come from the connector",
        "workload.labels|spec.labels|invalid label \"ok\""}},
      {"annotations",
       "web",
       "podAnnotations = { \"Bad Key\" = \"x\", \"glimmerwick.example/id\" = \"y\", \"example.com/a\" = \"z\" }",
       {"workload.pod_annotations|spec.podAnnotations|annotation \"Bad Key\" is not a key like "
        "example.com/name",
        "workload.pod_annotations|spec.podAnnotations|annotation \"glimmerwick.example/id\" is the "
        "connector's or changes the pods' security profile"}},
      {"port names, numbers and protocols",
       "web",
       "[[spec.ports]]\nname = \"http\"\nport = 8686\n"
       "[[spec.ports]]\nname = \"http\"\nport = 0\nprotocol = \"udp\"\n"
       "[[spec.ports]]\nname = \"UP\"\nport = 1\n[[spec.ports]]\nname = \"UP\"\nport = 2\n"
       "[[spec.ports]]\nname = \"u\"\nport = 3\nprotocol = \"UDP\"\nroutes = [{ host = \"a.b\" }]",
       {"workload.port|spec.ports|port 8686 is not available (8686 is the Vector API's)",
        "workload.port|spec.ports|port name \"http\" must be a unique DNS label of at most 15 characters",
        "workload.port|spec.ports|port 0 is not available (8686 is the Vector API's)",
        "workload.port|spec.ports|protocol \"udp\": TCP, or UDP without routes",
        "workload.port|spec.ports|port name \"UP\" must be a unique DNS label of at most 15 characters",
        "workload.port|spec.ports|port name \"UP\" must be a unique DNS label of at most 15 characters",
        "workload.port|spec.ports|protocol \"UDP\": TCP, or UDP without routes"}},
      {"default route names repeat; a named one shares the set",
       "web",
       "[[spec.ports]]\nname = \"http\"\nport = 80\n"
       "routes = [{}, {}, { name = \"web-http\" }, { name = \"B\", host = \"-x\" }]",
       {"workload.route|spec.ports|route name \"web-http\" must be a unique DNS label of at most 63 characters",
        "workload.route|spec.ports|route name \"web-http\" must be a unique DNS label of at most 63 characters",
        "workload.route|spec.ports|route name \"B\" must be a unique DNS label of at most 63 characters",
        "workload.route|spec.ports|route host \"-x\" is not a DNS name"}},
      {"invalid workload name hides the form of default names, not repeats",
       "Web",
       "[[spec.ports]]\nname = \"http\"\nport = 80\nroutes = [{}, {}]",
       {"spec.invalid_name|metadata.name|invalid Workload name \"Web\"",
        "workload.name|metadata.name|a Workload's name is a DNS label of at most 52 characters",
        "workload.route|spec.ports|route name \"Web-http\" must be a unique DNS label of at most 63 characters"}},
      {"a named route refused for its form stays out of the set",
       "Web",
       "[[spec.ports]]\nname = \"http\"\nport = 80\nroutes = [{ name = \"Web-http\" }, {}]",
       {"spec.invalid_name|metadata.name|invalid Workload name \"Web\"",
        "workload.name|metadata.name|a Workload's name is a DNS label of at most 52 characters",
        "workload.route|spec.ports|route name \"Web-http\" must be a unique DNS label of at most 63 characters"}},
      {"invalid port name still builds the default name",
       "web",
       "[[spec.ports]]\nname = \"Http\"\nport = 80\nroutes = [{}]",
       {"workload.port|spec.ports|port name \"Http\" must be a unique DNS label of at most 15 characters",
        "workload.route|spec.ports|route name \"web-Http\" must be a unique DNS label of at most 63 characters"}},
      {"default name too long from valid parts",
       std::string(52, 'a'),
       "[[spec.ports]]\nname = \"" + std::string(15, 'p') + "\"\nport = 80\nroutes = [{}]",
       {"workload.route|spec.ports|route name \"" + std::string(52, 'a') + "-" + std::string(15, 'p') +
        "\" must be a unique DNS label of at most 63 characters"}},
  };
  // Uses the default base, which adds no findings of its own.
  for (const Case& c : cases) EXPECT_EQ(workload(c.metadata_name, c.body), c.expected) << c.name;
}

// A spread without maxSkew passes, 11 is over the limit, and "Z" fails as a label key although its
// policy is valid. The second "VECTOR_X" counts as a repeat because the first was recorded in
// spite of its reserved prefix. Port "M" is refused for its name, so the monitor that refers to it
// is reported too. "1.5s" is no valid interval, whereas "1m30s" passes as a timeout.
TEST(CheckWorkload, SpreadEnvMonitorResources) {
  struct Case {
    const char* name;
    // In the row on env values, entries A to F fail for different reasons: no value, two values,
    // an empty source, a bad object name, a field not offered to env, and a bad divisor. G is
    // valid and shows that a config map reference passes.
    std::string body;
    // For resources, "1e3" is accepted as a quantity, while "-1" and "1GB" are not. Requests are
    // reported before limits, and the two persistence findings follow.
    Lines expected;
  } cases[] = {
      {"spread",
       "topologySpread = [{ topologyKey = \"zone\" }, { topologyKey = \"zone\", maxSkew = 11 },"
       " { topologyKey = \"Z\", whenUnsatisfiable = \"DoNotSchedule\" }]",
       {"workload.topology_spread|spec.topologySpread|topologySpread \"zone\": a label key, maxSkew 1 "
        "to 10, whenUnsatisfiable ScheduleAnyway or DoNotSchedule",
        "workload.topology_spread|spec.topologySpread|topologySpread \"Z\": a label key, maxSkew 1 to "
        "10, whenUnsatisfiable ScheduleAnyway or DoNotSchedule"}},
      {"env names",
       "env = [{ name = \"1A\", value = \"x\" }, { name = \"VECTOR_X\", value = \"x\" },"
       " { name = \"VECTORX\", value = \"x\" }, { name = \"VECTOR_X\", value = \"x\" }]",
       {"workload.env|spec.env|env name \"1A\" must be a unique identifier",
        "workload.env|spec.env|env name \"VECTOR_X\": VECTOR_*, GLIMMERWICK_* and LD_* are reserved",
        "workload.env|spec.env|env name \"VECTOR_X\" must be a unique identifier"}},
      {"env values",
       "env = ["
       "{ name = \"A\" },"
       "{ name = \"B\", value = \"x\", valueFrom = { fieldRef = { fieldPath = \"metadata.name\" } } },"
       "{ name = \"C\", valueFrom = {} },"
       "{ name = \"D\", valueFrom = { secretKeyRef = { name = \"S\", key = \"k\" } } },"
       "{ name = \"E\", valueFrom = { fieldRef = { fieldPath = \"metadata.labels\" } } },"
       "{ name = \"F\", valueFrom = { resourceFieldRef = { resource = \"limits.cpu\", divisor = \"1GB\" } } },"
       "{ name = \"G\", valueFrom = { configMapKeyRef = { name = \"cm\", key = \"k\" } } }]",
       {"workload.env|spec.env|env \"A\": names value or valueFrom",
        "workload.env|spec.env|env \"B\": names value or valueFrom, not both",
        "workload.env|spec.env|env \"C\": valueFrom names exactly one of configMapKeyRef, secretKeyRef, "
        "fieldRef, resourceFieldRef",
        "workload.env|spec.env|env \"D\": \"S\"/\"k\" is not an object name and key",
        "workload.env|spec.env|env \"E\": fieldRef \"metadata.labels\" is not a pod field of the downward API",
        "workload.env|spec.env|env \"F\": resourceFieldRef \"limits.cpu\": limits or requests of cpu, "
        "memory, ephemeral-storage, a quantity as divisor"}},
      {"pod monitor",
       "[[spec.ports]]\nname = \"M\"\nport = 9\n"
       "[spec.podMonitor]\nport = \"M\"\npath = \"metrics\"\ninterval = \"1.5s\"\nscrapeTimeout = \"1m30s\"",
       {"workload.port|spec.ports|port name \"M\" must be a unique DNS label of at most 15 characters",
        "workload.pod_monitor|spec.podMonitor.port|podMonitor port \"M\" is not one of the Workload's ports",
        "workload.pod_monitor|spec.podMonitor.path|podMonitor path is an absolute URL path",
        "workload.pod_monitor|spec.podMonitor.interval|podMonitor interval \"1.5s\" is not a duration "
        "like 30s or 1m"}},
      {"resources and persistence",
       "resources = { requests = { cpu = \"-1\", gpu = \"1\" }, limits = { memory = \"1e3\" } }\n"
       "persistence = { size = \"1GB\", storageClass = \"Fast\" }",
       {"workload.resources|spec.resources|cpu = \"-1\": cpu, memory or ephemeral-storage with a quantity",
        "workload.resources|spec.resources|gpu = \"1\": cpu, memory or ephemeral-storage with a quantity",
        "workload.persistence|spec.persistence.size|size \"1GB\" is not a quantity",
        "workload.persistence|spec.persistence.storageClass|storageClass is a DNS name"}},
  };
  // The name is fixed, as these rules do not depend on it.
  for (const Case& c : cases) EXPECT_EQ(workload("web", c.body), c.expected) << c.name;
}

// Volume "data" fails as reserved and for naming two sources, but its two bad object names give
// one finding. Of the three projected sources the first passes, the second fails on "../x", and
// the empty third is not reported because checking stops at the first reason. Among the mount
// paths "/tmpfiles" passes, since it merely begins like "/tmp". An empty toleration and one with
// just an effect pass, while "exists" fails for its case.
TEST(CheckWorkload, VolumesTolerationsPriority) {
  // Builds the expected line for a refused mount path. The directory list must match the text in
  // the checker word for word and in the same order. The path is inserted as it is, so it must
  // need no escaping.
  auto mount = [](const char* path) {
    return std::string("workload.volume|spec.volumes|mountPath \"") + path +
           "\" must be absolute and outside /etc/vector, /var/lib/vector, /var/run/secrets, /tmp";
  };
  struct Case {
    const char* name;
    std::string body;
    // In the mount path row the first volume "e" is refused for its relative path, yet its name
    // was accepted and recorded. The second "e" has a good path and is therefore reported as a
    // repeat and nothing else.
    Lines expected;
  } cases[] = {
      {"name and sources",
       "[[spec.volumes]]\nname = \"data\"\nmountPath = \"/d\"\nconfigMap = \"Bad\"\nsecret = \"bad_\"",
       {"workload.volume|spec.volumes|volume name \"data\" is reserved, repeated or no DNS label",
        "workload.volume|spec.volumes|volume \"data\" names exactly one of configMap, secret, "
        "persistentVolumeClaim, emptyDir, projected",
        "workload.volume|spec.volumes|volume \"data\": the object is a DNS name"}},
      {"emptyDir medium",
       "[[spec.volumes]]\nname = \"a\"\nmountPath = \"/d\"\nemptyDir = { medium = \"memory\" }",
       {"workload.volume|spec.volumes|volume \"a\": emptyDir medium is Memory or left out"}},
      {"projected first failing source",
       "[[spec.volumes]]\nname = \"a\"\nmountPath = \"/d\"\n"
       "projected = { sources = [{ downwardAPI = { items = [{ path = \"l\", fieldPath = \"metadata.labels\" }] } },"
       " { secret = { name = \"s\", items = [{ key = \"k\", path = \"../x\" }] } }, {}] }",
       {"workload.volume|spec.volumes|volume \"a\": projected \"s\": an object name, keys and relative "
        "paths without .."}},
      {"projected downward field",
       "[[spec.volumes]]\nname = \"a\"\nmountPath = \"/d\"\n"
       "projected = { sources = [{ downwardAPI = { items = [{ path = \"l\", fieldPath = \"status.podIP\" }] } }] }",
       {"workload.volume|spec.volumes|volume \"a\": projected downwardAPI: relative paths and metadata "
        "fields (name, namespace, uid, labels, annotations)"}},
      {"projected without sources",
       "[[spec.volumes]]\nname = \"a\"\nmountPath = \"/d\"\nprojected = { sources = [] }",
       {"workload.volume|spec.volumes|volume \"a\": projected has no sources"}},
      {"mount paths",
       "[[spec.volumes]]\nname = \"a\"\nmountPath = \"/etc/vector\"\nsecret = \"s\"\n"
       "[[spec.volumes]]\nname = \"b\"\nmountPath = \"/tmp/x\"\nsecret = \"s\"\n"
       "[[spec.volumes]]\nname = \"c\"\nmountPath = \"/tmpfiles\"\nsecret = \"s\"\n"
       "[[spec.volumes]]\nname = \"d\"\nmountPath = \"/a/b..c\"\nsecret = \"s\"\n"
       "[[spec.volumes]]\nname = \"e\"\nmountPath = \"rel\"\nsecret = \"s\"\n"
       "[[spec.volumes]]\nname = \"e\"\nmountPath = \"/e\"\nsecret = \"s\"",
       {mount("/etc/vector"), mount("/tmp/x"), mount("/a/b..c"), mount("rel"),
        "workload.volume|spec.volumes|volume name \"e\" is reserved, repeated or no DNS label"}},
      {"tolerations and priority class",
       "tolerations = [{ operator = \"exists\" }, {}, { effect = \"NoExecute\" }]\npriorityClassName = \"P\"",
       {"workload.toleration|spec.tolerations|a toleration's operator is Equal or Exists, its effect "
        "NoSchedule, PreferNoSchedule or NoExecute",
        "workload.priority_class|spec.priorityClassName|priorityClassName is a DNS name"}},
  };
  // The comparison covers order as well, so volume findings must come before those on tolerations
  // and the priority class if a row mixes them.
  for (const Case& c : cases) EXPECT_EQ(workload("web", c.body), c.expected) << c.name;
}

}  // namespace
}  // namespace wick
