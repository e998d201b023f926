/*
 * Feeds whole configurations, written as YAML text, to convert_beat_config and compares the route,
 * the Secrets, the inputs and the warnings it gives. Tables of cases share one loop per test, and
 * the case's name goes into the failure message. Warnings are mostly compared as complete ordered
 * lists, so changing the order of the conversion's steps, or adding a warning, shows up here.
 * Nothing is read from disk: input files are passed in as names and texts.
 */
#include "importers/beats/beat_conversion.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/json.h"

namespace wick {
namespace {

// Closes the output's part of the warnings when no route comes out. It follows the warning that
// says why an output was passed over, so the cases below list it last.
constexpr const char* kNoRoute = "filebeat.yml: no output imported; attach a route to the layer";

// The converter gives its result as a return value and its warnings through a parameter; this
// keeps the two together for the checks.
struct Converted {
  BeatConversion conversion;
  std::vector<std::string> warnings;
};

// Converts a configuration that is expected to succeed, through the overload that derives the tag
// from the file name: filebeat.yml gives the route imported-filebeat. After a failure the caller
// gets an empty conversion and the warnings gathered up to then.
Converted convert(const std::string& yaml, std::vector<InputFile> files = {}, bool prefix_ids = false,
                  BeatKind kind = BeatKind::Filebeat, std::string name = "filebeat.yml") {
  Converted out;
  auto result =
      convert_beat_config(kind, BeatInstance{std::move(name), yaml, std::move(files)}, prefix_ids, out.warnings);
  // The streamed text is evaluated only when the expectation fails, so error() is not called on a
  // success.
  EXPECT_TRUE(result) << yaml << "\n" << result.error().to_string();
  // EXPECT_TRUE records a failure but does not return, so the result must be tested again before
  // it is read.
  if (result) out.conversion = std::move(*result);
  return out;
}

// Gives the error's text, or "(no error)" when the conversion succeeds, so that a configuration
// wrongly accepted shows as an ordinary text mismatch. The warnings are dropped.
std::string error_of(const std::string& yaml, std::vector<InputFile> files = {}) {
  std::vector<std::string> warnings;
  auto result =
      convert_beat_config(BeatKind::Filebeat, BeatInstance{"filebeat.yml", yaml, std::move(files)}, false, warnings);
  return result ? "(no error)" : result.error().to_string();
}

// The stream of the one instance under `key`.
Json stream_of(const Converted& c, const std::string& key) {
  // The key holds a dot but no slash, so it is a single step of the JSON pointer:
  // /inputs.tcp-1/options.
  const Json* options = json_pointer(c.conversion.inputs, "/" + key + "/options");
  // The text returned for a missing instance names the key that was looked for, which a null
  // pointer could not do.
  if (options == nullptr) return Json("(no instance " + key + ")");
  return (*options)["streams"][0];
}

// Each case adds an output section to the same tcp input. That input is checked as well as the
// route, because its use_output must name the route when there is one and be absent when there is
// none.
TEST(ConvertBeatConfig, OutputsAndTheirWarnings) {
  struct Case {
    const char* name;
    std::string yaml;
    std::vector<std::string> warnings;
    const char* route;  // the route's settings, or "" for none
    // Empty unless a case expects credentials; the order is that in which the converter finds
    // them.
    std::vector<std::string> secrets = {};
  };
  // The input has no id and no name, so it is called by type and position: inputs.tcp-1 in the
  // checks below.
  const std::string in = "filebeat.inputs: [{type: tcp}]\n";
  // Elasticsearch wins over logstash by key order although logstash is written first. The dropped
  // keys are reported as index, indices, template, ilm whatever order the user wrote, and the
  // credentials likewise come as password before api_key before token. A lone $ is a value in the
  // file, while ${ES_PWD} is a reference; the warning tells the two apart, but both become a
  // Secret. Credentials outside the known places, such as a header or a password inside a host's
  // address, stay in the route and give a warning instead.
  const Case cases[] = {
      {"no output", in, {kNoRoute}, ""},
      {"two enabled outputs: the first in key order",
       in + "output.logstash: {hosts: [l]}\noutput.elasticsearch: {hosts: [e], enabled: true}\n",
       {"filebeat.yml: 2 enabled outputs; only elasticsearch is imported"},
       R"({"type": "elasticsearch", "hosts": ["e"]})"},
      {"console alone",
       in + "output.console: {pretty: true}\n",
       {"filebeat.yml: output.console is not an Elastic Agent output; not imported", kNoRoute},
       ""},
      {"enabled false, off or the text \"false\" is not counted",
       in + "output:\n  elasticsearch: {enabled: \"false\"}\n  kafka: {enabled: off}\n  logstash: {enabled: false}\n"
            "  redis: {enabled: \"True\", hosts: [x]}\n",
       {"filebeat.yml: output.redis is not an Elastic Agent output; not imported", kNoRoute},
       ""},
      {"every output disabled", in + "output.logstash.enabled: false\n", {kNoRoute}, ""},
      {"output not a table", in + "output: elasticsearch\n", {kNoRoute}, ""},
      {"settings not a table: no route, no warning of its own", in + "output.logstash: [a]\n", {kNoRoute}, ""},
      {"settings null: no route", in + "output.logstash:\n", {kNoRoute}, ""},
      {"dropped keys in table order, type replaced by the setting",
       in + "output.elasticsearch: {ilm: {}, index: i, template.name: t, indices: [], type: custom}\n",
       {"filebeat.yml: output.elasticsearch.index is not imported: Elastic Agent writes data streams",
        "filebeat.yml: output.elasticsearch.indices is not imported: Elastic Agent writes data streams",
        "filebeat.yml: output.elasticsearch.template is not imported: Elastic Agent writes data streams",
        "filebeat.yml: output.elasticsearch.ilm is not imported: Elastic Agent writes data streams"},
       R"({"type": "custom"})"},
      {"password a reference, api_key a value",
       in + "output.elasticsearch:\n  password: \"${ES_PWD}\"\n  api_key: \"id:key\"\n  username: u\n",
       {"filebeat.yml: output.elasticsearch.password (a keystore or environment reference) is now Secret "
        "imported_filebeat_password: set its value",
        "filebeat.yml: output.elasticsearch.api_key (a value in the file) is now Secret imported_filebeat_api_key: set "
        "its value"},
       R"({"type": "elasticsearch", "username": "u", "password": {"secretRef": "imported_filebeat_password"},
           "api_key": {"secretRef": "imported_filebeat_api_key"}})",
       {"imported_filebeat_password", "imported_filebeat_api_key"}},
      {"one character, a number and an object are values in the file",
       in + "output.logstash: {password: $, token: 7, api_key: {a: 1}}\n",
       {"filebeat.yml: output.logstash.password (a value in the file) is now Secret imported_filebeat_password: set "
        "its value",
        "filebeat.yml: output.logstash.api_key (a value in the file) is now Secret imported_filebeat_api_key: set its "
        "value",
        "filebeat.yml: output.logstash.token (a value in the file) is now Secret imported_filebeat_token: set its "
        "value"},
       R"({"type": "logstash", "password": {"secretRef": "imported_filebeat_password"},
           "api_key": {"secretRef": "imported_filebeat_api_key"}, "token": {"secretRef": "imported_filebeat_token"}})",
       {"imported_filebeat_password", "imported_filebeat_api_key", "imported_filebeat_token"}},
      {"ssl.key_passphrase nested: the rest of ssl stays",
       in + "output.logstash:\n  ssl:\n    key_passphrase: secret\n    certificate: /c.pem\n",
       {"filebeat.yml: output.logstash.ssl.key_passphrase (a value in the file) is now Secret "
        "imported_filebeat_ssl_key_passphrase: set its value"},
       R"({"type": "logstash", "ssl": {"certificate": "/c.pem",
           "key_passphrase": {"secretRef": "imported_filebeat_ssl_key_passphrase"}}})",
       {"imported_filebeat_ssl_key_passphrase"}},
      {"an ssl object and a dotted ssl.key_passphrase meet: the rest of ssl stays",
       in + "output.logstash:\n  ssl: {certificate: /c.pem}\n  ssl.key_passphrase: p\n",
       {"filebeat.yml: output.logstash.ssl.key_passphrase (a value in the file) is now Secret "
        "imported_filebeat_ssl_key_passphrase: set its value"},
       R"({"type": "logstash", "ssl": {"certificate": "/c.pem",
           "key_passphrase": {"secretRef": "imported_filebeat_ssl_key_passphrase"}}})",
       {"imported_filebeat_ssl_key_passphrase"}},
      {"ssl.key_passphrase dotted, sasl.password of kafka",
       in + "output.kafka.ssl.key_passphrase: \"${P}\"\noutput.kafka.sasl.password: pw\n",
       {"filebeat.yml: output.kafka.ssl.key_passphrase (a keystore or environment reference) is now Secret "
        "imported_filebeat_ssl_key_passphrase: set its value",
        "filebeat.yml: output.kafka.sasl.password (a value in the file) is now Secret "
        "imported_filebeat_sasl_password: set its value"},
       R"({"type": "kafka", "ssl": {"key_passphrase": {"secretRef": "imported_filebeat_ssl_key_passphrase"}},
           "sasl": {"password": {"secretRef": "imported_filebeat_sasl_password"}}})",
       {"imported_filebeat_ssl_key_passphrase", "imported_filebeat_sasl_password"}},
      {"other credentials stay in clear with a warning",
       in + "output.elasticsearch:\n  hosts: [\"https://u:pw@es:9200\"]\n  headers: {x_token: abc}\n",
       {"filebeat.yml: output.elasticsearch: option headers.x_token holds a credential in clear: keep it in a Secret",
        "filebeat.yml: output.elasticsearch: option hosts[0] holds a credential in clear: keep it in a Secret"},
       R"({"type": "elasticsearch", "hosts": ["https://u:pw@es:9200"], "headers": {"x_token": "abc"}})"},
  };
  for (const auto& c : cases) {
    Converted got = convert(c.yaml);
    EXPECT_EQ(got.warnings, c.warnings) << c.name;
    EXPECT_EQ(got.conversion.secrets, c.secrets) << c.name;
    // An empty text means that no route is expected. The input must then carry no use_output,
    // since it would name a route that does not exist.
    if (std::string(c.route).empty()) {
      EXPECT_FALSE(got.conversion.output) << c.name;
      EXPECT_FALSE(got.conversion.inputs["inputs.tcp-1"]["options"].contains("use_output")) << c.name;
      continue;
    }
    // The lines after this read the optional, so a missing route has to end the test here.
    ASSERT_TRUE(got.conversion.output) << c.name;
    EXPECT_EQ(got.conversion.output->name, "imported-filebeat") << c.name;
    // Parsed before it is compared, so spacing and line breaks in the expected text do not count.
    EXPECT_EQ(got.conversion.output->settings, Json::parse(c.route)) << c.name;
    EXPECT_EQ(got.conversion.inputs["inputs.tcp-1"]["options"]["use_output"], "imported-filebeat") << c.name;
  }
}

// Guards the rule that a credential moved to a Secret shows up nowhere else. The output gives
// credentials in three shapes: plain keys, one inside the ssl object and one as a dotted key.
TEST(ConvertBeatConfig, NoCredentialValueLeavesTheOutput) {
  Converted got = convert(
      "filebeat.inputs: [{type: tcp}]\noutput.elasticsearch:\n  password: pw-1\n  api_key: key-2\n"
      "  ssl: {key_passphrase: pass-3, certificate: /c.pem}\n  sasl.password: pw-5\n  token: tok-6\n");
  // The route, the inputs and the warnings are joined into one text, so that one search for a
  // value covers every place it could come out.
  std::string everything = got.conversion.output->settings.dump() + got.conversion.inputs.dump();
  for (const std::string& w : got.warnings) everything += w;
  // The numbered values differ from one another and from the key names, so a hit on pass-3 cannot
  // come from the word password.
  for (const char* value : {"pw-1", "key-2", "pass-3", "pw-5", "tok-6"}) {
    EXPECT_EQ(everything.find(value), std::string::npos) << value;
  }
  // Five credentials went in and five Secrets must come out. Without this count, a converter that
  // merely dropped the values would pass the search above.
  EXPECT_EQ(got.conversion.secrets.size(), 5u);
}

// A credential written both inside an object and as a dotted key becomes
// one Secret reference whichever value the Beat takes: the later in key
// order, the dotted one, describes it, and the rest of the object stays.
// Any other value written twice is still refused.
TEST(ConvertBeatConfig, ACredentialWrittenTwiceIsOneSecret) {
  struct Case {
    const char* name;
    std::string output;
    const char* route;
    std::string warning;
  };
  const std::string secret = "imported_filebeat_ssl_key_passphrase";
  // The later key decides the wording of the warning. In the first case ssl comes before
  // ssl.key_passphrase, so ${KP} counts and is called a reference. In the second the table output
  // comes before output.elasticsearch.password, so pass-4 counts and is called a value in the
  // file. Neither case refers to the losing value.
  const Case cases[] = {
      {"inside the output",
       "output.elasticsearch:\n  ssl: {key_passphrase: pass-3, certificate: /c.pem}\n"
       "  ssl.key_passphrase: ${KP}\n",
       R"({"type": "elasticsearch", "ssl": {"certificate": "/c.pem", "key_passphrase": {"secretRef":
           "imported_filebeat_ssl_key_passphrase"}}})",
       "filebeat.yml: output.elasticsearch.ssl.key_passphrase (a keystore or environment reference) is now Secret " +
           secret + ": set its value"},
      {"from the top",
       "output: {elasticsearch: {hosts: [e], password: '${PW}'}}\noutput.elasticsearch.password: pass-4\n",
       R"({"type": "elasticsearch", "hosts": ["e"], "password": {"secretRef": "imported_filebeat_password"}})",
       "filebeat.yml: output.elasticsearch.password (a value in the file) is now Secret imported_filebeat_password: "
       "set its value"},
  };
  for (const auto& c : cases) {
    Converted got = convert("filebeat.inputs: [{type: tcp}]\n" + c.output);
    ASSERT_TRUE(got.conversion.output) << c.name;
    EXPECT_EQ(got.conversion.output->settings, Json::parse(c.route)) << c.name;
    EXPECT_EQ(got.conversion.secrets.size(), 1u) << c.name;
    // A list of exactly one warning also shows that the double spelling itself is not remarked on.
    EXPECT_EQ(got.warnings, std::vector<std::string>{c.warning}) << c.name;
  }
  // The same two spellings with a certificate, which is no credential: the two values cannot be
  // folded into one reference, so the error names both keys and the place where they meet.
  EXPECT_EQ(error_of("filebeat.inputs: [{type: tcp}]\noutput.elasticsearch:\n  ssl: {certificate: /a.pem}\n"
                     "  ssl.certificate: /b.pem\n"),
            "filebeat.yml: output.elasticsearch: the keys ssl and ssl.certificate both give a value at "
            "ssl.certificate, which the Beat may refuse or read otherwise; write it once");
}

// A dotted key with a piece the Beats read as a list index is refused only
// where the conversion carries it into the layer; in a section the import
// leaves, the section's warning says it is not imported.
TEST(ConvertBeatConfig, IndexKeysAreRefusedWhereTheyAreImported) {
  struct Case {
    const char* name;
    std::string yaml;
    std::string want;  // the refusal, or after "warning: " the last warning
  };
  const std::string in = "filebeat.inputs: [{type: tcp}]\noutput.logstash: {hosts: [l]}\n";
  // The part the refusals share. The cases put the table that holds tags.0 in front of it: nothing
  // for the top level, filebeat.inputs[0] for an input, output.logstash for the route.
  const std::string index =
      "the key tags.0 holds 0, which the Beat reads as a list index, not a key; write the list "
      "itself";
  // The first three cases leave the key in a section that no step takes, so the conversion
  // succeeds. In the others a step takes the part that holds it. The fifth is the subtle one:
  // registry keeps the filebeat table in place after the inputs are taken out of it, so the key
  // has to be looked up by its full path; the section's presence alone would not show that it was
  // imported.
  const Case cases[] = {
      {"a section the Beat never reads", in + "x-defaults: {tags.0: a}\n",
       "warning: filebeat.yml: x-defaults.tags is not imported"},
      {"dotted from the top", in + "x-defaults.tags.0: a\n", "warning: filebeat.yml: x-defaults.tags is not imported"},
      {"a part of the filebeat key the import leaves",
       "filebeat: {inputs: [{type: tcp}], registry: {x.0: a}}\noutput.logstash: {hosts: [l]}\n",
       "warning: filebeat.yml: filebeat.registry is not imported"},
      {"tags, imported as a processor", in + "tags.0: a\n", "filebeat.yml: " + index},
      {"an input beside a part of its key that is left",
       "filebeat: {inputs: [{type: tcp, tags.0: a}], registry: {x: 1}}\n",
       "filebeat.yml: filebeat.inputs[0]: " + index},
      {"the output made a route", "filebeat.inputs: [{type: tcp}]\noutput.logstash: {hosts: [l], tags.0: a}\n",
       "filebeat.yml: output.logstash: " + index},
  };
  for (const auto& c : cases) {
    std::vector<std::string> warnings;
    // Called directly because a case needs either the error or the warnings, and neither helper
    // above gives both.
    auto got = convert_beat_config(BeatKind::Filebeat, BeatInstance{"filebeat.yml", c.yaml, {}}, false, warnings);
    if (c.want.starts_with("warning: ")) {
      ASSERT_TRUE(got) << c.name << ": " << got.error().to_string();
      ASSERT_FALSE(warnings.empty()) << c.name;
      // The prefix "warning: " is 9 characters long. The last warning is the one to look at,
      // because leftovers are reported after the output and the tcp input, converted later still,
      // adds none.
      EXPECT_EQ(warnings.back(), c.want.substr(9)) << c.name;
      continue;
    }
    ASSERT_FALSE(got) << c.name;
    EXPECT_EQ(got.error().to_string(), c.want) << c.name;
  }
}

// Covers the keys beside inputs and output: those that become processors of every input, those
// that give warnings about modules and input files, and the rest, which are reported as left.
TEST(ConvertBeatConfig, TopLevelStepsAndLeftovers) {
  struct Case {
    const char* name;
    std::string yaml;
    std::vector<std::string> warnings;
    const char* processors;  // of inputs.tcp-1, or "" for none
    BeatKind kind = BeatKind::Filebeat;
  };
  // An empty logstash table is enough to make a route, so the warning about a missing one does not
  // get into the expected lists.
  const std::string in = "filebeat.inputs: [{type: tcp}]\noutput.logstash: {}\n";
  // The processors come as fields, tags, then the configuration's own, whatever their order in the
  // file. Leftovers come in key order: filebeat, logging, name, setup, though setup is written
  // first. There the dotted template.enabled has been expanded, so the warning names
  // setup.template and not the inner enabled. In the list of modules {x: 1} has no module name and
  // gives no warning. A config.inputs path that is a list is shown as ?, and the reason given is
  // then that no path names the files.
  const Case cases[] = {
      {"fields under root, tags, then own processors",
       in + "fields: {env: prod}\nfields_under_root: true\ntags: [a]\nprocessors: [{drop_fields: {fields: [x]}}]\n",
       {},
       R"([{"add_fields": {"target": "", "fields": {"env": "prod"}}}, {"add_tags": {"tags": ["a"]}},
           {"drop_fields": {"fields": ["x"]}}])"},
      {"fields not under root",
       in + "fields: {env: prod}\n",
       {},
       R"([{"add_fields": {"target": "fields", "fields": {"env": "prod"}}}])"},
      {"wrong kinds are dropped with a warning; a single tag is a list of one",
       in + "fields: 1\ntags: a\nprocessors: {}\n",
       {"filebeat.yml: fields is not a table; not imported", "filebeat.yml: processors is not a list; not imported"},
       R"([{"add_tags": {"tags": ["a"]}}])"},
      {"fields_under_root without fields is a leftover",
       in + "fields_under_root: true\n",
       {"filebeat.yml: fields_under_root is not imported"},
       ""},
      {"a credential among the fields",
       in + "fields: {api_token: t0k}\n",
       {"filebeat.yml: processors: option [0].add_fields.fields.api_token holds a credential in clear: keep it in a "
        "Secret"},
       R"([{"add_fields": {"target": "fields", "fields": {"api_token": "t0k"}}}])"},
      {"leftovers: inner keys of objects, empty objects and scalars by their own key",
       in + "setup: {kibana: {host: k}, template.enabled: false}\nlogging: {}\nname: n\nfilebeat.registry.path: r\n",
       {"filebeat.yml: filebeat.registry is not imported", "filebeat.yml: logging is not imported",
        "filebeat.yml: name is not imported", "filebeat.yml: setup.kibana is not imported",
        "filebeat.yml: setup.template is not imported"},
       ""},
      {"modules: a list gives its names, an object its path",
       in + "filebeat.modules: [{module: nginx}, {x: 1}, {module: system}]\n"
            "filebeat.config.modules: {path: \"${path.config}/modules.d/*.yml\"}\n",
       {"filebeat.yml: module nginx needs its Elastic integration package; not imported",
        "filebeat.yml: module system needs its Elastic integration package; not imported",
        "filebeat.yml: module ${path.config}/modules.d/*.yml needs its Elastic integration package; not imported"},
       ""},
      {"modules without a path",
       in + "filebeat.config.modules: {reload.enabled: true}\n",
       {"filebeat.yml: module modules.d needs its Elastic integration package; not imported"},
       ""},
      {"config inputs without input files",
       in + "filebeat.config.inputs: {enabled: true, path: inputs.d/*.yml}\n",
       {"filebeat.yml: filebeat.config.inputs (inputs.d/*.yml) are not imported: no file matches the path"},
       ""},
      {"config inputs, path not a text",
       in + "filebeat.config.inputs.path: [a]\n",
       {"filebeat.yml: filebeat.config.inputs (?) are not imported: no path names their files"},
       ""},
  };
  for (const auto& c : cases) {
    Converted got = convert(c.yaml, {}, false, c.kind);
    EXPECT_EQ(got.warnings, c.warnings) << c.name;
    // The processors are shared by all inputs, so the one tcp input is enough to show them. When
    // there are none the key must be absent, not an empty list.
    const Json& options = got.conversion.inputs["inputs.tcp-1"]["options"];
    if (std::string(c.processors).empty()) {
      EXPECT_FALSE(options.contains("processors")) << c.name;
    } else {
      EXPECT_EQ(options["processors"], Json::parse(c.processors)) << c.name;
    }
  }
}

// The first event log says type: log and must still come out as winlog. The third is the number 5,
// which is skipped as input 3. A filebeat.inputs section means nothing to this kind and is left
// over; its warning comes first, since leftovers are reported before the inputs are converted.
TEST(ConvertBeatConfig, Winlogbeat) {
  Converted got = convert(
      "winlogbeat.event_logs:\n  - name: Application\n    type: log\n    ignore_older: 72h\n  - name: Security\n"
      "  - 5\nfilebeat.inputs: [{type: tcp}]\noutput.logstash: {hosts: [l]}\n",
      {}, false, BeatKind::Winlogbeat, "winlogbeat.yml");
  EXPECT_EQ(got.warnings, (std::vector<std::string>{"winlogbeat.yml: filebeat.inputs is not imported",
                                                    "winlogbeat.yml: input 3 is not a table; skipped"}));
  // The name serves twice: its slug makes the key and the stream's id, and the name itself stays
  // in the stream as written, with its capital letter.
  EXPECT_EQ(got.conversion.inputs, Json::parse(R"({
      "inputs.application": {"options": {"type": "winlog", "use_output": "imported-winlogbeat",
          "streams": [{"id": "winlog-application", "name": "Application", "ignore_older": "72h"}]}},
      "inputs.security": {"options": {"type": "winlog", "use_output": "imported-winlogbeat",
          "streams": [{"id": "winlog-security", "name": "Security"}]}}})"));
  EXPECT_EQ(got.conversion.output->name, "imported-winlogbeat");
}

// Shows how the key of an input is chosen, how its number is counted and which inputs give no
// entry at all.
TEST(ConvertBeatConfig, InputsIdsAndTypes) {
  struct Case {
    const char* name;
    std::string inputs;  // YAML list under filebeat.inputs
    std::vector<std::string> keys;
    std::vector<std::string> warnings;
    bool prefix_ids = false;
  };
  // My Id becomes my-id; an input with neither id nor name takes its type and position, as in
  // unix-3. The id '!!' has an empty slug and gives tcp-1. The id 5 is no text and gives tcp-2:
  // the name beside it is not used. An input whose type is absent or no text counts as log. With a
  // prefix the slug of the file goes in front, as in filebeat-tcp-1. Inputs that are disabled or
  // no tables still use up their number, so the one after them is tcp-2.
  const Case cases[] = {
      {"id, else name, else type and position",
       "[{type: tcp, id: My Id}, {type: udp, name: Syslog In}, {type: unix}]",
       {"inputs.my-id", "inputs.syslog-in", "inputs.unix-3"},
       {}},
      {"an id that slugs to nothing, or is no text, falls back",
       "[{type: tcp, id: '!!'}, {type: tcp, id: 5, name: n}]",
       {"inputs.tcp-1", "inputs.tcp-2"},
       {}},
      {"prefixed with several configurations",
       "[{type: tcp}, {type: tcp}, {paths: [a]}]",
       {"inputs.filebeat-log-3", "inputs.filebeat-tcp-1", "inputs.filebeat-tcp-2"},
       {"filebeat.yml: input filebeat-log-3: log converted to filestream; files are read again from the start unless "
        "their state is migrated"},
       true},
      {"a disabled input uses up its number; enabled: 'T' is true",
       "[{type: tcp, enabled: no}, {type: tcp, enabled: 'T'}]",
       {"inputs.tcp-2"},
       {"filebeat.yml: input tcp-1 is disabled; not imported"}},
      {"a disabled log input gives only the disabled warning and still uses up its number",
       "[{paths: [a], enabled: false, index: i, tail_files: true}, {type: tcp}]",
       {"inputs.tcp-2"},
       {"filebeat.yml: input log-1 is disabled; not imported"}},
      {"not a table", "[x, {type: tcp}]", {"inputs.tcp-2"}, {"filebeat.yml: input 1 is not a table; skipped"}},
      {"index is not imported",
       "[{type: udp, index: i}]",
       {"inputs.udp-1"},
       {"filebeat.yml: input udp-1: index is not imported: Elastic Agent writes data streams"}},
      {"types outside the table are kept with a warning; tcp, winlog, httpjson are not",
       "[{type: container}, {type: tcp}, {type: winlog}, {type: httpjson}, {type: 7}]",
       {"inputs.container-1", "inputs.httpjson-4", "inputs.log-5", "inputs.tcp-2", "inputs.winlog-3"},
       {"filebeat.yml: input container-1: input type container kept as is; Elastic Agent may not run it",
        "filebeat.yml: input log-5: log converted to filestream; files are read again from the start unless their "
        "state is migrated"}},
      {"two names with one slug: the later wins, with a warning",
       "[{type: tcp, name: A b}, {type: tcp, name: a-B}]",
       {"inputs.a-b"},
       {"filebeat.yml: inputs.a-b appears twice; the later one is kept"}},
      {"a credential of an input stays with a warning",
       "[{type: httpjson, id: api, auth.basic: {user: u, password: p}, request.url: \"${URL}\"}]",
       {"inputs.api"},
       {"filebeat.yml: input api: option auth.basic.password holds a credential in clear: keep it in a Secret"}},
  };
  for (const auto& c : cases) {
    Converted got = convert("output.logstash: {}\nfilebeat.inputs: " + c.inputs + "\n", {}, c.prefix_ids);
    std::vector<std::string> keys;
    // The table iterates in key order, not in the order of the inputs, so the expected lists are
    // sorted: filebeat-log-3 stands before filebeat-tcp-1.
    for (const auto& [key, value] : got.conversion.inputs.items()) keys.push_back(key);
    EXPECT_EQ(keys, c.keys) << c.name;
    EXPECT_EQ(got.warnings, c.warnings) << c.name;
  }
  // The key alone cannot tell which of two clashing inputs was kept. The option m marks them, and
  // 2 is the later one.
  Converted later = convert("filebeat.inputs: [{type: tcp, name: A b, m: 1}, {type: tcp, name: a-B, m: 2}]\n");
  EXPECT_EQ(stream_of(later, "inputs.a-b")["m"], 2);
  // The key keeps the type the user had, log, while the stream's id starts with the new type and
  // then repeats the prefixed id.
  Converted prefixed = convert("filebeat.inputs: [{type: tcp}, {type: tcp}, {paths: [a]}]\n", {}, true);
  EXPECT_EQ(stream_of(prefixed, "inputs.filebeat-log-3")["id"], "filestream-filebeat-log-3");
}

// Follows the options of a log input to their places in a filestream stream. The expected stream
// is compared as a whole, so an option that is lost, or left behind under its old name, fails the
// case.
TEST(ConvertBeatConfig, LogToFilestream) {
  struct Case {
    const char* name;
    std::string input;  // one log input, YAML flow mapping
    const char* stream;
    std::vector<std::string> warnings;  // after the conversion warning
  };
  // keys_under_root is turned into a target: empty when true, json when it is absent. Options that
  // belong together meet in one table: backoff and max_backoff become init and max of backoff,
  // close_inactive goes under close.on_state_change, close_eof under close.reader. What has no
  // counterpart gives a warning, except tail_files: false, which asks for nothing and goes
  // silently. An option the converter does not know is kept and noted, in key order, so alpha
  // comes before zeta.
  const Case cases[] = {
      {"json keys under root with message_key: one ndjson parser, empty target",
       "{paths: [a], json: {keys_under_root: true, message_key: msg}}",
       R"({"id": "filestream-log-1", "paths": ["a"], "parsers": [{"ndjson": {"target": "", "message_key": "msg"}}]})",
       {}},
      {"json defaults to target json; unknown json keys warn; multiline type defaults to pattern",
       "{json: {overwrite_keys: true, foo: 1}, multiline: {pattern: '^\\[', negate: true, match: after, bar: 2}}",
       R"({"id": "filestream-log-1", "parsers": [{"ndjson": {"target": "json", "overwrite_keys": true}},
           {"multiline": {"type": "pattern", "pattern": "^\\[", "negate": true, "match": "after"}}]})",
       {"filebeat.yml: input log-1: json.foo has no ndjson parser equivalent; not imported",
        "filebeat.yml: input log-1: multiline.bar has no multiline parser equivalent; not imported"}},
      {"multiline keeps its own type; json and multiline of another kind are dropped with a warning",
       "{multiline: {type: count, count_lines: 3}, json: true}",
       R"({"id": "filestream-log-1", "parsers": [{"multiline": {"type": "count", "count_lines": 3}}]})",
       {"filebeat.yml: input log-1: json is not a table; not imported"}},
      {"renames to dotted targets",
       "{exclude_files: [x], recursive_glob.enabled: false, symlinks: true, scan_frequency: 10s, close_inactive: 5m, "
       "close_renamed: true, close_removed: false, close_eof: true, close_timeout: 1h, harvester_buffer_size: 16384, "
       "max_bytes: 1024, backoff: 1s, max_backoff: 10s}",
       R"({"id": "filestream-log-1", "buffer_size": 16384, "message_max_bytes": 1024,
           "backoff": {"init": "1s", "max": "10s"},
           "close": {"on_state_change": {"inactive": "5m", "renamed": true, "removed": false},
                     "reader": {"on_eof": true, "after_interval": "1h"}},
           "prospector": {"scanner": {"exclude_files": ["x"], "recursive_glob": false, "symlinks": true,
                                      "check_interval": "10s"}}})",
       {}},
      {"backoff_factor and tail_files true warn; tail_files false is dropped silently",
       "{backoff_factor: 2, tail_files: true}",
       R"({"id": "filestream-log-1"})",
       {"filebeat.yml: input log-1: backoff_factor has no filestream equivalent; not imported",
        "filebeat.yml: input log-1: tail_files has no filestream equivalent (ignore_inactive comes closest); not "
        "imported"}},
      {"tail_files false", "{tail_files: false}", R"({"id": "filestream-log-1"})", {}},
      {"kept options; unknown options kept with a warning in key order",
       "{id: own, encoding: utf-8, ignore_older: 24h, pipeline: p, zeta: 1, alpha: {b: 2}}",
       R"({"id": "filestream-own", "encoding": "utf-8", "ignore_older": "24h", "pipeline": "p", "zeta": 1,
           "alpha": {"b": 2}})",
       {"filebeat.yml: input own: alpha is not a known log option; kept as is, check it",
        "filebeat.yml: input own: zeta is not a known log option; kept as is, check it"}},
  };
  for (const auto& c : cases) {
    Converted got = convert("filebeat.inputs: [" + c.input + "]\noutput.logstash: {}\n");
    // The lines below read the first entry, so the test must stop if there is none.
    ASSERT_EQ(got.conversion.inputs.size(), 1u) << c.name;
    const Json& options = got.conversion.inputs.begin().value()["options"];
    EXPECT_EQ(options["type"], "filestream") << c.name;
    EXPECT_EQ(options["streams"][0], Json::parse(c.stream)) << c.name;
    // Cuts the 7 characters of "inputs." off the key: inputs.log-1 gives log-1, the name used in
    // the warnings.
    std::string id = got.conversion.inputs.begin().key().substr(7);
    // The warning about the change of type comes first for each of these inputs, so the cases list
    // what follows it.
    std::vector<std::string> want = {"filebeat.yml: input " + id +
                                     ": log converted to filestream; files are read again from the start unless "
                                     "their state is migrated"};
    want.insert(want.end(), c.warnings.begin(), c.warnings.end());
    EXPECT_EQ(got.warnings, want) << c.name;
  }
}

// The numbers run on over the configuration and its files. Its own tcp input is 1, the two of
// a.yml are 2 and 3, and b.yml is no list and uses up none, so the 5 in c.yml is input 4. The
// second input of a.yml has an id and becomes inputs.t, with no number in its key.
TEST(ConvertBeatConfig, InputFiles) {
  Converted got =
      convert("filebeat.config.inputs: {path: inputs.d/*.yml}\nfilebeat.inputs: [{type: tcp}]\noutput.logstash: {}\n",
              {{"inputs.d/a.yml", "- type: udp\n- type: tcp\n  id: t\n"},
               {"inputs.d/b.yml", "type: udp\n"},
               {"inputs.d/c.yml", "- 5\n"}});
  EXPECT_EQ(got.warnings, (std::vector<std::string>{"inputs.d/b.yml: not a list of inputs; skipped",
                                                    "inputs.d/c.yml: input 4 is not a table; skipped"}));
  std::vector<std::string> keys;
  for (const auto& [key, value] : got.conversion.inputs.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"inputs.t", "inputs.tcp-1", "inputs.udp-2"}));
  // The first 34 characters are the file's name and the fixed words; the YAML reader's own message
  // follows and is not pinned. The path x need not match the file, because the converter takes the
  // files it is given and uses the path for its messages.
  EXPECT_EQ(error_of("filebeat.config.inputs.path: x\n", {{"inputs.d/bad.yml", "- [\n"}}).substr(0, 34),
            "inputs.d/bad.yml: not valid YAML: ");
}

// Errors that concern the document as a whole. They must come back as an error naming the file,
// also for texts built to exhaust a reader that follows them without a limit.
TEST(ConvertBeatConfig, BadInputIsOneErrorNamingTheFile) {
  struct Case {
    const char* name;
    std::string yaml;
    const char* starts;
  };
  // 200 lists, one inside the other, in 400 characters.
  std::string deep = std::string(200, '[') + std::string(200, ']');
  // The innermost list has 10 elements, and each of the 7 lines added below holds ten aliases of
  // the line before. Written out, b has 100 elements and h has 10 to the power of 8, from less
  // than a thousand characters of YAML.
  std::string bomb = "a: &a [x, x, x, x, x, x, x, x, x, x]\n";
  for (char c = 'b'; c <= 'h'; ++c) {
    // c - 1 is an int, so it is cast back to a character: for b the aliases point to a.
    std::string prev(1, static_cast<char>(c - 1));
    bomb += std::string(1, c) + ": &" + std::string(1, c) + " [*" + prev + ", *" + prev + ", *" + prev + ", *" + prev +
            ", *" + prev + ", *" + prev + ", *" + prev + ", *" + prev + ", *" + prev + ", *" + prev + "]\n";
  }
  // A file without a value, such as one holding a comment alone, is refused like a list or a text.
  // In the third case the first document decides: the table after the --- does not make up for the
  // text before it.
  const Case cases[] = {
      {"YAML syntax", "filebeat.inputs: [\n", "filebeat.yml: not valid YAML: "},
      {"a list at the top level", "- filebeat.inputs\n", "filebeat.yml: the top level is not a table"},
      {"a text at the top level, a document after it", "filebeat\n---\nx: 1\n",
       "filebeat.yml: the top level is not a table"},
      {"a comment only", "# filebeat:\n", "filebeat.yml: the top level is not a table"},
      {"deep nesting", "filebeat: " + deep + "\n", "filebeat.yml: not valid YAML: "},
      {"alias bomb", bomb, "filebeat.yml: not valid YAML: "},
  };
  for (const auto& c : cases) {
    std::string error = error_of(c.yaml);
    // Compared as far as the fixed beginning goes, since the YAML reader's wording follows it. The
    // full error is printed on a failure.
    EXPECT_EQ(error.substr(0, std::string(c.starts).size()), c.starts) << c.name << ": " << error;
  }
}

}  // namespace
}  // namespace wick

namespace wick {
namespace {

// The Beats read their configuration as YAML 1.1: no, off and n are false.
TEST(ConvertBeatConfig, ValuesAreTypedAsTheBeatsReadThem) {
  // Bare no, yes, off and on stand where booleans are read, and two numbers are written in forms
  // that YAML 1.1 knows: 1_000 with a separator and 0640 in octal.
  Converted c = convert(
      "filebeat.inputs:\n"
      "  - {type: tcp, id: off-input, enabled: no}\n"
      "  - {type: tcp, id: on-input, enabled: yes, max_message_size: 1_000, mode: 0640}\n"
      "output.elasticsearch: {hosts: [e], enabled: off}\n"
      "output.logstash: {hosts: [l], enabled: on}\n");
  // The input with enabled: no is gone. The one with yes stays and carries the numbers checked
  // next.
  EXPECT_EQ(c.conversion.inputs.size(), 1u);
  Json stream = stream_of(c, "inputs.on-input");
  EXPECT_EQ(stream["max_message_size"], 1000);
  // Octal 0640 is 6 * 64 + 4 * 8 = 416; read as a decimal it would be 640.
  EXPECT_EQ(stream["mode"], 416);
  ASSERT_TRUE(c.conversion.output);
  // With elasticsearch off, logstash is the one enabled output. The key enabled itself does not go
  // into the route.
  EXPECT_EQ(c.conversion.output->settings, Json::parse(R"({"type": "logstash", "hosts": ["l"]})"));
  // The output that is switched off gives no warning, unlike the input that is.
  EXPECT_EQ(c.warnings, (std::vector<std::string>{"filebeat.yml: input off-input is disabled; not imported"}));
}

TEST(ConvertBeatConfig, MergeKeysMergeAndUnsureFormsAreNoted) {
  // Both inputs merge the table base. The second also sets host itself, and its own value must win
  // over the merged one.
  Converted c = convert(
      "base: &base {type: tcp, host: 'localhost:9000'}\n"
      "filebeat.inputs:\n"
      "  - {<<: *base, id: a}\n"
      "  - {<<: *base, id: b, host: 'localhost:9001', line_delimiter: 08}\n"
      "output.logstash: {hosts: [l]}\n");
  // The merged type is not in the stream: it has gone into the instance's options and into the
  // front of the id.
  EXPECT_EQ(stream_of(c, "inputs.a"), Json::parse(R"({"host": "localhost:9000", "id": "tcp-a"})"));
  // 08 starts like an octal number, but 8 is no octal digit, so it stays the text "08".
  EXPECT_EQ(stream_of(c, "inputs.b"),
            Json::parse(R"({"host": "localhost:9001", "id": "tcp-b", "line_delimiter": "08"})"));
  EXPECT_EQ(c.warnings,
            (std::vector<std::string>{
                "filebeat.yml: line 4, column 64: line_delimiter: 08 is kept as text: YAML 1.1 loaders read this form "
                "differently; check it",
                "filebeat.yml: base.host is not imported", "filebeat.yml: base.type is not imported"}));
}

// What the conversion used to drop without a word.
TEST(ConvertBeatConfig, NothingDroppedWithoutAWarning) {
  struct Case {
    const char* name;
    std::string yaml;
    std::vector<std::string> warnings;
  };
  const std::string out = "output.logstash: {hosts: [l]}\n";
  const Case cases[] = {
      {"two inputs with one id",
       out + "filebeat.inputs: [{type: tcp, id: web}, {type: udp, name: Web}]\n",
       {"filebeat.yml: inputs.web appears twice; the later one is kept"}},
      {"fields, tags and processors of the wrong kind",
       out + "filebeat.inputs: [{type: tcp}]\nfields: [a]\ntags: {a: 1}\nprocessors: {drop_event: {}}\n",
       {"filebeat.yml: fields is not a table; not imported", "filebeat.yml: tags is not a list; not imported",
        "filebeat.yml: processors is not a list; not imported"}},
      {"a single tag is a list of one, without a word", out + "filebeat.inputs: [{type: tcp}]\ntags: web-tier\n", {}},
      {"tail_files as the text true is true",
       out + "filebeat.inputs: [{paths: [/x], tail_files: 'true'}]\n",
       {"filebeat.yml: input log-1: log converted to filestream; files are read again from the start unless their "
        "state is migrated",
        "filebeat.yml: input log-1: tail_files has no filestream equivalent (ignore_inactive comes closest); not "
        "imported"}},
      {"json and multiline that are not tables",
       out + "filebeat.inputs: [{paths: [/x], json: true, multiline: '^\\['}]\n",
       {"filebeat.yml: input log-1: log converted to filestream; files are read again from the start unless their "
        "state is migrated",
        "filebeat.yml: input log-1: json is not a table; not imported",
        "filebeat.yml: input log-1: multiline is not a table; not imported"}},
      {"a document after the configuration",
       out + "filebeat.inputs: [{type: tcp}]\n---\nfilebeat.inputs: [{type: udp}]\n",
       {"filebeat.yml: line 4, column 1: document 2 is not imported: the Beats' YAML loader reads the first document "
        "alone"}},
      {"an empty document after it", out + "filebeat.inputs: [{type: tcp}]\n---\n", {}},
  };
  for (const auto& c : cases) {
    Converted got = convert(c.yaml);
    EXPECT_EQ(got.warnings, c.warnings) << c.name;
  }
  // The table above looks at warnings alone, so silence there could also mean that the tag was
  // lost. This checks that it arrived.
  Converted tags = convert(out + "filebeat.inputs: [{type: tcp, id: a}]\ntags: web-tier\n");
  EXPECT_EQ(json_pointer(tags.conversion.inputs, "/inputs.a/options/processors")->dump(),
            R"([{"add_tags":{"tags":["web-tier"]}}])");
}

// Every boolean option the conversion consults, read as the Beats read it:
// a YAML boolean, or a text Go's strconv.ParseBool takes; any other value is
// a configuration the Beat refuses to start with, and so is the import.
TEST(ConvertBeatConfig, BooleanOptionsReadAsTheBeatsReadThem) {
  // One boolean option and how to test it. The yaml function sets a value into a configuration
  // that is otherwise valid, and on reads the effect back from the result. Plain function pointers
  // are enough because the lambdas capture nothing.
  struct Option {
    const char* key;  // as the refusal names it
    BeatKind kind;
    std::string (*yaml)(const std::string& value);
    bool (*on)(const Converted& c);  // what the conversion made of the value
  };
  // A disabled input leaves the table of inputs empty. For the output a second one, logstash, is
  // enabled as well: with both on, elasticsearch comes first, so the route's type tells how the
  // value was read. The two under_root options show as an empty target. tail_files puts nothing
  // into the stream and can be seen by its warning alone.
  const Option options[] = {
      {"input tcp-1: enabled", BeatKind::Filebeat,
       [](const std::string& v) { return "output.logstash: {}\nfilebeat.inputs: [{type: tcp, enabled: " + v + "}]\n"; },
       [](const Converted& c) { return !c.conversion.inputs.empty(); }},
      {"input app: enabled", BeatKind::Winlogbeat,
       [](const std::string& v) {
         return "output.logstash: {}\nwinlogbeat.event_logs: [{name: App, enabled: " + v + "}]\n";
       },
       [](const Converted& c) { return !c.conversion.inputs.empty(); }},
      {"output.elasticsearch.enabled", BeatKind::Filebeat,
       [](const std::string& v) {
         return "filebeat.inputs: [{type: tcp}]\noutput.elasticsearch: {enabled: " + v +
                ", hosts: [e]}\noutput.logstash: {hosts: [l]}\n";
       },
       [](const Converted& c) {
         return c.conversion.output && c.conversion.output->settings["type"] == "elasticsearch";
       }},
      {"input a: json.keys_under_root", BeatKind::Filebeat,
       [](const std::string& v) {
         return "output.logstash: {}\nfilebeat.inputs: [{id: a, paths: [/x], json: {keys_under_root: " + v + "}}]\n";
       },
       [](const Converted& c) { return stream_of(c, "inputs.a")["parsers"][0]["ndjson"]["target"] == ""; }},
      {"fields_under_root", BeatKind::Filebeat,
       [](const std::string& v) {
         return "output.logstash: {}\nfields: {a: 1}\nfields_under_root: " + v +
                "\nfilebeat.inputs: [{type: tcp, id: a}]\n";
       },
       [](const Converted& c) {
         return c.conversion.inputs["inputs.a"]["options"]["processors"][0]["add_fields"]["target"] == "";
       }},
      {"input a: tail_files", BeatKind::Filebeat,
       [](const std::string& v) {
         return "output.logstash: {}\nfilebeat.inputs: [{id: a, paths: [/x], tail_files: " + v + "}]\n";
       },
       [](const Converted& c) {
         return std::any_of(c.warnings.begin(), c.warnings.end(),
                            [](const std::string& w) { return w.find("tail_files has no") != std::string::npos; });
       }},
  };
  struct Form {
    const char* yaml;
    const char* want;  // "true", "false", "refused", or "variable": refused naming the variable
  };
  // Quotes decide much here. Bare yes and off are YAML 1.1 booleans, but quoted they are texts
  // outside the accepted list. The bare 1 is a number and refused, while '1' is a text and true.
  // 'tRUE' shows that the letter case must match a listed form. A reference is found in the middle
  // of a text too, as in 'x${B}', and its default does not help: '${B:true}' is refused although
  // it offers true.
  const Form forms[] = {
      {"true", "true"},        {"false", "false"},   {"yes", "true"},        {"off", "false"},
      {"'1'", "true"},         {"'t'", "true"},      {"'T'", "true"},        {"'TRUE'", "true"},
      {"'true'", "true"},      {"\"True\"", "true"}, {"'0'", "false"},       {"'f'", "false"},
      {"'F'", "false"},        {"'FALSE'", "false"}, {"\"false\"", "false"}, {"'False'", "false"},
      {"'yes'", "refused"},    {"'off'", "refused"}, {"'tRUE'", "refused"},  {"maybe", "refused"},
      {"''", "refused"},       {"1", "refused"},     {"[true]", "refused"},  {"'${B:true}'", "variable"},
      {"'x${B}'", "variable"},
  };
  // Tries the 6 options with the 25 forms, 150 conversions in all, so that an option read by other
  // rules than the rest is found. The row names the pair in a failure.
  for (const Option& option : options) {
    for (const Form& form : forms) {
      const std::string row = std::string(option.key) + " = " + form.yaml;
      const std::string yaml = option.yaml(form.yaml);
      std::vector<std::string> warnings;
      auto got = convert_beat_config(option.kind, BeatInstance{"beat.yml", yaml, {}}, false, warnings);
      if (std::string(form.want) == "refused" || std::string(form.want) == "variable") {
        // Ends the test when the value is accepted, since the checks below read the error.
        ASSERT_FALSE(got) << row;
        // Both kinds of refusal begin with the file and the option's place, written as the
        // option's key gives it.
        EXPECT_TRUE(got.error().to_string().starts_with("beat.yml: " + std::string(option.key) + " is "))
            << row << ": " << got.error().to_string();
        // The Beat puts the variable's value there before it reads a
        // boolean: the refusal says so, and names it.
        const char* why = std::string(form.want) == "refused"
                              ? "refuses to start"
                              : ", which the Beat takes from the variable B when it starts; the import cannot know "
                                "its value: write true or false";
        EXPECT_NE(got.error().to_string().find(why), std::string::npos) << row << ": " << got.error().to_string();
        // A refused configuration has no conversion that on could look at.
        continue;
      }
      ASSERT_TRUE(got) << row << ": " << got.error().to_string();
      Converted c{std::move(*got), std::move(warnings)};
      // Compares the effect with the wanted reading, so a value that was accepted but read the
      // wrong way round fails too.
      EXPECT_EQ(option.on(c), std::string(form.want) == "true") << row;
    }
  }
}

}  // namespace
}  // namespace wick
