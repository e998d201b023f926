/*
 * Runs the Beats import end to end on shipped test data and on trees written to temporary
 * directories, and resolve_beat_input_files on its own. Most tests are tables whose rows hold a
 * small tree of files and what must come of it, either a refusal or the instances, names or
 * warnings of a success. Warnings and file lists are compared as whole vectors, so their order is
 * part of what is held fixed. Where the content of a written file matters, its TOML is parsed back
 * and compared as JSON, which leaves the layout of the text free.
 */
#include "importers/beats/beats_import.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "core/json.h"
#include "core/testing/temp_dir.h"
#include "core/unicode.h"
#include "importers/beats/input_path_pattern.h"
#include "importers/testing/input_tree.h"
#include "importers/toml_form.h"

namespace wick {
namespace {

// The end of the warning each converted log input gets. The expectations put the file and the
// input's id in front of it, starting from a std::string so that + joins the two.
constexpr const char* kLogConverted =
    ": log converted to filestream; files are read again from the start unless their state is migrated";

// Parses a rendered file back. Text that does not parse is recorded as a failure together with the
// text itself, and a null value is returned instead of dereferencing the error.
Json document_of(const std::string& path, const std::string& text) {
  auto doc = read_toml_input(path, text);
  EXPECT_TRUE(doc) << text;
  return doc ? *doc : Json();
}

// Keeps the order of layer.files, in which build_elastic_layer puts all routes before the first
// Secret.
std::vector<std::string> file_paths(const ImportedLayer& layer) {
  std::vector<std::string> paths;
  for (const ExtraFile& file : layer.files) paths.push_back(file.path);
  return paths;
}

// Joins the layer and its further files into one text, so that a single search shows whether a
// value was written anywhere.
std::string everything_written(const ImportedLayer& layer) {
  std::string all = layer.content;
  for (const ExtraFile& file : layer.files) all += file.content;
  return all;
}

// One configuration with no options set: fixes the names, the order of files and warnings, and the
// defaults that go into the layer, the route and the Secrets.
TEST(ImportBeats, OneFilebeatFile) {
  auto layer =
      import_beats(BeatKind::Filebeat, importer_testdata("beats/testdata/single/filebeat.yml"), ImportOptions{});
  // ASSERT rather than EXPECT, because everything after it dereferences the layer.
  ASSERT_TRUE(layer) << layer.error().to_string();
  EXPECT_EQ(layer->source, "filebeat.yml");
  // The stem filebeat names both: the file is filebeat.toml, while metadata.name below carries the
  // prefix, imported-filebeat.
  EXPECT_EQ(layer->path, "layers/imported/filebeat.toml");
  // The app input is "enabled: off": disabled, as Filebeat reads it.
  EXPECT_EQ(layer->instances, (std::vector<std::string>{"inputs.nginx-access", "inputs.status"}));
  // The Secrets come in the order of the credential table in beat_output.cc, password, api_key,
  // ssl.key_passphrase, whatever order the configuration has them in.
  EXPECT_EQ(file_paths(*layer),
            (std::vector<std::string>{"routes/imported-filebeat.toml", "secrets/imported_filebeat_password.toml",
                                      "secrets/imported_filebeat_api_key.toml",
                                      "secrets/imported_filebeat_ssl_key_passphrase.toml"}));
  // The '-' of the tag and the '.' of the key both turn into '_', which is why ssl.key_passphrase
  // ends up as ssl_key_passphrase here.
  EXPECT_EQ(layer->secrets, (std::vector<std::string>{"imported_filebeat_password", "imported_filebeat_api_key",
                                                      "imported_filebeat_ssl_key_passphrase"}));
  // The order follows the steps of the import: the output, with its dropped keys before its
  // credentials, then the settings left over, then the inputs, and last the notes on nulls made
  // when the layer is rendered.
  EXPECT_EQ(layer->warnings,
            (std::vector<std::string>{
                "filebeat.yml: output.elasticsearch.index is not imported: Elastic Agent writes data streams",
                "filebeat.yml: output.elasticsearch.password (a value in the file) is now Secret "
                "imported_filebeat_password: set its value",
                "filebeat.yml: output.elasticsearch.api_key (a value in the file) is now Secret "
                "imported_filebeat_api_key: set its value",
                "filebeat.yml: output.elasticsearch.ssl.key_passphrase (a value in the file) is now Secret "
                "imported_filebeat_ssl_key_passphrase: set its value",
                "filebeat.yml: logging.level is not imported",
                "filebeat.yml: setup.kibana is not imported",
                "filebeat.yml: setup.template is not imported",
                std::string("filebeat.yml: input nginx-access") + kLogConverted,
                "filebeat.yml: input nginx-access: tail_files has no filestream equivalent (ignore_inactive comes "
                "closest); not imported",
                "filebeat.yml: input app is disabled; not imported",
                "filebeat.yml: input status: option auth.basic.password holds a credential in clear: keep it in a "
                "Secret",
                "filebeat.yml: spec.instances.\"inputs.nginx-access\".options.processors[2].add_host_metadata is "
                "null; written as an empty table",
                "filebeat.yml: spec.instances.\"inputs.status\".options.processors[2].add_host_metadata is null; "
                "written as an empty table",
            }));
  // The five output credentials are nowhere; the input's stays, warned.
  std::string written = everything_written(*layer);
  for (const char* value : {"es-pass-2", "es-key-3", "ssl-pass-4"}) EXPECT_EQ(written.find(value), std::string::npos);
  EXPECT_NE(written.find("monitor-pass-1"), std::string::npos);

  Json doc = document_of(layer->path, layer->content);
  // The owner was not set, so admins is the default of ImportOptions; it returns in the route's
  // metadata and in usableBy below.
  EXPECT_EQ(doc["metadata"],
            (Json{{"name", "imported-filebeat"}, {"owner", "admins"}, {"description", "Imported from filebeat.yml"}}));
  EXPECT_EQ(doc["spec"]["agentKind"], "elastic-agent");
  EXPECT_EQ(doc["spec"]["routes"], Json::array({"imported-filebeat"}));
  EXPECT_EQ(doc["spec"]["selector"], Json::object());
  // The keys of spec.instances hold a dot themselves, so inputs.nginx-access is one key and not a
  // path of two.
  const Json& nginx = doc["spec"]["instances"]["inputs.nginx-access"]["options"];
  EXPECT_EQ(nginx["use_output"], "imported-filebeat");
  // The third entry is the processors[2] of the null warnings above: a processor without settings
  // is written as an empty table, since leaving it out would lose the processor.
  EXPECT_EQ(nginx["processors"], Json::parse(R"([{"add_fields": {"target": "fields", "fields": {"env": "production"}}},
      {"add_tags": {"tags": ["web"]}}, {"add_host_metadata": {}}])"));
  EXPECT_EQ(nginx["streams"][0]["parsers"], Json::parse(R"([{"ndjson": {"target": "", "message_key": "message"}}])"));
  EXPECT_EQ(nginx["streams"][0]["close"], Json::parse(R"({"on_state_change": {"inactive": "5m"}})"));
  // Being disabled removes the input altogether; it is not carried over as a disabled instance.
  EXPECT_FALSE(doc["spec"]["instances"].contains("inputs.app"));

  // The indexes rest on the list of paths checked above: files[0] is the route and files[1] the
  // Secret of the password.
  Json route = document_of(layer->files[0].path, layer->files[0].content);
  EXPECT_EQ(
      route["metadata"],
      (Json{{"name", "imported-filebeat"}, {"owner", "admins"}, {"description", "Output imported from filebeat.yml"}}));
  EXPECT_EQ(route["spec"]["usableBy"], Json::parse(R"({"teams": ["admins"]})"));
  // The reference sits where the passphrase stood, inside ssl, and the neighbouring setting is
  // untouched.
  EXPECT_EQ(route["spec"]["output"]["ssl"], Json::parse(R"({"certificate_authorities": ["/etc/pki/ca.pem"],
      "key_passphrase": {"secretRef": "imported_filebeat_ssl_key_passphrase"}})"));
  Json secret = document_of(layer->files[1].path, layer->files[1].content);
  EXPECT_EQ(secret["kind"], "Secret");
  EXPECT_EQ(secret["metadata"]["description"], "Output credential imported from filebeat.yml");
  // Without a selector in the options the grant is an empty object, just like the layer's own
  // selector.
  EXPECT_EQ(secret["spec"]["grant"], Json::object());
}

// Two configurations in one directory, with owner and selector set, so that both can be followed
// into each kind of file.
TEST(ImportBeats, ADirectoryOfInstances) {
  ImportOptions options;
  options.owner = "web";
  options.selector = Json{{"matchLabels", {{"role", "web"}}}};
  auto layer = import_beats(BeatKind::Filebeat, importer_testdata("beats/testdata/host"), options);
  ASSERT_TRUE(layer) << layer.error().to_string();
  // The source lists the configurations that were imported, joined with a comma, while the layer's
  // name comes from the directory.
  EXPECT_EQ(layer->source, "filebeat-a.yml, filebeat-b.yml");
  EXPECT_EQ(layer->path, "layers/imported/host.toml");
  // More than one configuration turns the id prefix on. The number counts the inputs of one
  // configuration: syslog is the second of filebeat-a, and filebeat-b starts again at 1.
  EXPECT_EQ(layer->instances, (std::vector<std::string>{"inputs.filebeat-a-log-1", "inputs.filebeat-a-syslog-2",
                                                        "inputs.filebeat-b-tcp-1"}));
  // filebeat-a has a route but adds no Secret, so the Secret's index is 2, after both routes.
  EXPECT_EQ(file_paths(*layer),
            (std::vector<std::string>{"routes/imported-filebeat-a.toml", "routes/imported-filebeat-b.toml",
                                      "secrets/imported_filebeat_b_password.toml"}));
  // The log input is reported under inputs.d/apache.yml, where it is written, although its id
  // carries the name of the configuration that loads it. The kafka password starts with ${, hence
  // the other description.
  EXPECT_EQ(layer->warnings,
            (std::vector<std::string>{
                "filebeat-a.yml: module ${path.config}/modules.d/*.yml needs its Elastic integration package; not "
                "imported",
                std::string("inputs.d/apache.yml: input filebeat-a-log-1") + kLogConverted,
                "filebeat-b.yml: output.kafka.password (a keystore or environment reference) is now Secret "
                "imported_filebeat_b_password: set its value",
            }));
  Json doc = document_of(layer->path, layer->content);
  EXPECT_EQ(doc["metadata"]["name"], "imported-host");
  EXPECT_EQ(doc["metadata"]["owner"], "web");
  EXPECT_EQ(doc["spec"]["routes"], Json::array({"imported-filebeat-a", "imported-filebeat-b"}));
  // Each input points at the route of its own configuration, which is what keeps the two outputs
  // apart inside one layer.
  EXPECT_EQ(doc["spec"]["instances"]["inputs.filebeat-b-tcp-1"]["options"]["use_output"], "imported-filebeat-b");
  // The stream's id is the type in front of the instance's id: syslog- and filebeat-a-syslog-2.
  EXPECT_EQ(doc["spec"]["instances"]["inputs.filebeat-a-syslog-2"]["options"]["streams"][0],
            Json::parse(R"({"id": "syslog-filebeat-a-syslog-2", "protocol": {"udp": {"host": "localhost:514"}}})"));
  Json secret = document_of(layer->files[2].path, layer->files[2].content);
  // The grant of a Secret is the selector of the options, unchanged.
  EXPECT_EQ(secret["spec"]["grant"], (Json{{"matchLabels", {{"role", "web"}}}}));
  Json route = document_of(layer->files[1].path, layer->files[1].content);
  // Only keys of the credential table move: the user name stays as it is, and sasl keeps its
  // mechanism because the password stood directly under the output.
  EXPECT_EQ(route["spec"]["output"], Json::parse(R"({"type": "kafka", "hosts": ["kafka:9092"], "topic": "logs",
      "username": "k", "sasl": {"mechanism": "PLAIN"}, "password": {"secretRef": "imported_filebeat_b_password"}})"));
  EXPECT_EQ(route["spec"]["usableBy"], Json::parse(R"({"teams": ["web"]})"));
}

// Which files count as configurations, and what is said when none does or when one cannot be
// converted.
TEST(ImportBeats, FindingTheConfigurations) {
  // A row with an error checks nothing else; source and instances are compared only when the error
  // is empty.
  struct Case {
    const char* name;
    std::map<std::string, std::string> files;
    const char* path;  // below the tree
    BeatKind kind;
    std::string error;  // "{dir}" stands for the tree; empty: success
    std::string source = "";
    std::vector<std::string> instances = {};
  };
  // The least that imports: it mentions the Beat and has one input. The missing output costs a
  // warning, not the import.
  const std::string fb = "filebeat.inputs: [{type: tcp}]\n";
  // A file named directly skips the extension check, so fb.conf works; in a directory the
  // extension is compared exactly, which leaves out filebeat.YML. std::filesystem sees no
  // extension in the name .yml, so that file is left out as well. The directory a.yml is read from
  // may hold unrelated YAML: a file is only known to be unrelated once its text has been read, so
  // one that is not UTF-8 ends the import even there.
  const Case cases[] = {
      {"a file named directly must mention the Beat too",
       {{"filebeat.yml", "output: {}\n"}},
       "filebeat.yml",
       BeatKind::Filebeat,
       "no filebeat config in {dir}/filebeat.yml"},
      {"a file named directly may have any extension",
       {{"fb.conf", fb}},
       "fb.conf",
       BeatKind::Filebeat,
       "",
       "fb.conf",
       {"inputs.tcp-1"}},
      {"only .yml and .yaml, exactly, and no subdirectory",
       {{"filebeat.YML", fb},
        {"filebeat.yml.bak", fb},
        {"a.yaml~", fb},
        {"README.md", fb},
        {"sub/filebeat.yml", fb},
        {".yml", fb}},
       ".",
       BeatKind::Filebeat,
       "no filebeat config in {dir}/."},
      {"a .yaml file not mentioning the Beat is passed over; one instance keeps the directory name, ids unprefixed",
       {{"filebeat.yml", fb}, {"other.yaml", "a: 1\n"}, {"README.md", "filebeat:"}},
       ".",
       BeatKind::Filebeat,
       "",
       "filebeat.yml",
       {"inputs.tcp-1"}},
      {"filebeat: also counts",
       {{"x.yaml", "filebeat:\n  inputs: [{type: udp}]\n"}},
       ".",
       BeatKind::Filebeat,
       "",
       "x.yaml",
       {"inputs.udp-1"}},
      {"the same directory for winlogbeat",
       {{"filebeat.yml", fb}},
       ".",
       BeatKind::Winlogbeat,
       "no winlogbeat config in {dir}/."},
      {"a file that mentions both Beats is a candidate for each, with type forced to winlog",
       {{"both.yml", fb + "winlogbeat.event_logs: [{name: Application, type: log}]\n"}},
       ".",
       BeatKind::Winlogbeat,
       "",
       "both.yml",
       {"inputs.application"}},
      {"every candidate is read before it is tested: non-UTF-8 text ends the import",
       {{"a.yml", "\xff"}, {"filebeat.yml", fb}},
       ".",
       BeatKind::Filebeat,
       "reading {dir}/./a.yml: stream did not contain valid UTF-8"},
      {"a directory that cannot be listed", {}, "missing", BeatKind::Filebeat, "reading {dir}/missing: "},
      {"every input disabled",
       {{"filebeat.yml", "filebeat.inputs: [{type: tcp, enabled: false}]\n"}},
       "filebeat.yml",
       BeatKind::Filebeat,
       "filebeat.yml: no inputs to import"},
      {"a YAML error names the file",
       {{"beats.yml", "filebeat.inputs: [\n"}},
       ".",
       BeatKind::Filebeat,
       "beats.yml: not valid YAML: "},
      {"the top level is not a table",
       {{"beats.yml", "- filebeat.inputs\n"}},
       ".",
       BeatKind::Filebeat,
       "beats.yml: the top level is not a table"},
      {"a 10 KB file whose aliases repeat a text 10,000 times names the file and the alias",
       {{"filebeat.yml", "filebeat.inputs: [{type: tcp}]\n" + text_repeated_through_aliases(10000, 4)}},
       "filebeat.yml",
       BeatKind::Filebeat,
       "filebeat.yml: not valid YAML: line 4, column 55: at the alias *l1, aliases repeat more than 1048576 bytes"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    // The row with the path "missing" writes no files, so the path is neither a file nor a
    // directory and listing it fails.
    write_input_tree(dir.path(), c.files);
    auto layer = import_beats(c.kind, dir.path() / c.path, ImportOptions{});
    if (!c.error.empty()) {
      std::string want = c.error;
      // One replacement is enough, as no expected text in this table holds {dir} twice. The "/."
      // in some of them is the path as given: messages do not shorten it.
      if (auto at = want.find("{dir}"); at != std::string::npos) want.replace(at, 5, dir.path().string());
      ASSERT_FALSE(layer) << c.name;
      // Compares only the front, so that a row can stop before the part worded by the YAML parser
      // or by the system.
      EXPECT_EQ(layer.error().to_string().substr(0, want.size()), want) << c.name;
      continue;
    }
    ASSERT_TRUE(layer) << c.name << ": " << layer.error().to_string();
    // Source and instances together show which files were taken: a file passed over leaves no
    // trace in either.
    EXPECT_EQ(layer->source, c.source) << c.name;
    EXPECT_EQ(layer->instances, c.instances) << c.name;
  }
}

// A file of inputs, such as one of inputs.d, holds no Filebeat
// configuration: named alone, the refusal says how Filebeat loads it and
// which file to import, found beside it or in the directory above it.
TEST(ImportBeats, AFileOfInputsNamedAloneSaysWhichFileToImport) {
  // Unlike the table above, the error is the whole message, so a row also fixes that nothing
  // follows it.
  struct Case {
    const char* name;
    std::map<std::string, std::string> files;
    const char* path;
    std::string error;  // each "{dir}" stands for the tree
  };
  // A list at the top level, in a text with neither "filebeat." nor "filebeat:", is what leads to
  // the advice: the first makes it a file of inputs, the second keeps it from counting as a
  // configuration.
  const std::string inputs = "- type: tcp\n  host: localhost:9000\n";
  // Ends inside the filebeat.config.inputs section, so that a row can append an indented line such
  // as "  enabled: false" to it.
  const std::string loads_inputs_d = "filebeat.config.inputs:\n  path: ${path.config}/inputs.d/*.yml\n";
  // The directory above is searched before the file's own. In the second row the directory above
  // holds no YAML file, so the search goes on to main.yaml beside it. In the last row the top
  // level is a table and not a list, which ends the message after its first part.
  const Case cases[] = {
      {"the configuration in the directory above names it",
       {{"filebeat.yml", loads_inputs_d}, {"inputs.d/a.yml", inputs}},
       "inputs.d/a.yml",
       "no filebeat config in {dir}/inputs.d/a.yml; Filebeat loads this file of inputs through "
       "filebeat.config.inputs of {dir}/filebeat.yml: import {dir}/filebeat.yml"},
      {"the configuration beside it names it",
       {{"fb/main.yaml", "filebeat.config.inputs.path: inputs-*.yml\n"}, {"fb/inputs-web.yml", inputs}},
       "fb/inputs-web.yml",
       "no filebeat config in {dir}/fb/inputs-web.yml; Filebeat loads this file of inputs through "
       "filebeat.config.inputs of {dir}/fb/main.yaml: import {dir}/fb/main.yaml"},
      {"no configuration names it",
       {{"filebeat.yml", "filebeat.config.inputs:\n  path: other.d/*.yml\n"}, {"inputs.d/a.yml", inputs}},
       "inputs.d/a.yml",
       "no filebeat config in {dir}/inputs.d/a.yml; a file of inputs like this one is loaded through "
       "filebeat.config.inputs of a Filebeat configuration: import the configuration whose "
       "filebeat.config.inputs.path names it"},
      {"a configuration whose filebeat.config.inputs is disabled does not load it",
       {{"filebeat.yml", loads_inputs_d + "  enabled: false\n"}, {"inputs.d/a.yml", inputs}},
       "inputs.d/a.yml",
       "no filebeat config in {dir}/inputs.d/a.yml; a file of inputs like this one is loaded through "
       "filebeat.config.inputs of a Filebeat configuration: import the configuration whose "
       "filebeat.config.inputs.path names it"},
      {"a file that is not a list of inputs is told nothing more",
       {{"filebeat.yml", loads_inputs_d}, {"inputs.d/a.yml", "type: tcp\n"}},
       "inputs.d/a.yml",
       "no filebeat config in {dir}/inputs.d/a.yml"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    write_input_tree(dir.path(), c.files);
    auto layer = import_beats(BeatKind::Filebeat, dir.path() / c.path, ImportOptions{});
    std::string want = c.error;
    // The advice names the configuration twice after the refused file, so every {dir} has to go.
    // The search starts from the front each time and ends as long as the directory's own path does
    // not contain {dir}.
    for (auto at = want.find("{dir}"); at != std::string::npos; at = want.find("{dir}")) {
      want.replace(at, 5, dir.path().string());
    }
    ASSERT_FALSE(layer);
    // Equality also catches advice that is given where none is due.
    EXPECT_EQ(layer.error().to_string(), want);
  }
}

// A path ending in "/" has an empty last component and one ending in "/." has ".", so the layer's
// name cannot simply be the path's last component; all three spellings must give the slug web-1.
TEST(ImportBeats, LayerNamedAfterTheDirectory) {
  TempDir dir;
  write_input_tree(dir.path(), {{"Web 1/filebeat.yml", "filebeat.inputs: [{type: tcp}]\n"}});
  for (const char* path : {"Web 1", "Web 1/", "Web 1/."}) {
    auto layer = import_beats(BeatKind::Filebeat, dir.path() / path, ImportOptions{});
    ASSERT_TRUE(layer) << path << ": " << layer.error().to_string();
    EXPECT_EQ(layer->path, "layers/imported/web-1.toml") << path;
  }
}

// Three configurations whose names come to one tag must still get three routes, three Secrets and
// three inputs.
TEST(ImportBeats, ClashingTagsGetSuffixes) {
  TempDir dir;
  // The password gives each configuration a Secret, so a clash of tags would show there as well as
  // in the routes.
  const std::string config = "filebeat.inputs: [{type: tcp}]\noutput.logstash: {password: p}\n";
  // Needs a file system that tells upper from lower case; elsewhere the first and the last name
  // would be one file.
  write_input_tree(dir.path(), {{"filebeat.yml", config}, {"filebeat.yaml", config}, {"Filebeat.yml", config}});
  auto layer = import_beats(BeatKind::Filebeat, dir.path(), ImportOptions{});
  ASSERT_TRUE(layer) << layer.error().to_string();
  // Sorted: Filebeat.yml, filebeat.yaml, filebeat.yml.
  EXPECT_EQ(file_paths(*layer),
            (std::vector<std::string>{"routes/imported-filebeat.toml", "routes/imported-filebeat-2.toml",
                                      "routes/imported-filebeat-2-2.toml", "secrets/imported_filebeat_password.toml",
                                      "secrets/imported_filebeat_2_password.toml",
                                      "secrets/imported_filebeat_2_2_password.toml"}));
  Json doc = document_of(layer->path, layer->content);
  // The second tag takes -2. The third would take -2 too, finds it in use and gets another one,
  // hence -2-2 and not -3.
  EXPECT_EQ(doc["spec"]["routes"], Json::array({"imported-filebeat", "imported-filebeat-2", "imported-filebeat-2-2"}));
  // The ids take the route's suffix: no configuration's input replaces
  // another's.
  EXPECT_EQ(layer->instances, (std::vector<std::string>{"inputs.filebeat-2-2-tcp-1", "inputs.filebeat-2-tcp-1",
                                                        "inputs.filebeat-tcp-1"}));
  // The suffix of the input's id and that of its route belong together; mixing them up would send
  // one configuration's events to another's output.
  EXPECT_EQ(doc["spec"]["instances"]["inputs.filebeat-tcp-1"]["options"]["use_output"], "imported-filebeat");
  EXPECT_EQ(doc["spec"]["instances"]["inputs.filebeat-2-2-tcp-1"]["options"]["use_output"], "imported-filebeat-2-2");
  // The Secret names are built from the tags after they were told apart, so each warning points at
  // a Secret of its own.
  EXPECT_EQ(
      layer->warnings,
      (std::vector<std::string>{
          "Filebeat.yml: output.logstash.password (a value in the file) is now Secret imported_filebeat_password: "
          "set its value",
          "filebeat.yaml: output.logstash.password (a value in the file) is now Secret "
          "imported_filebeat_2_password: set its value",
          "filebeat.yml: output.logstash.password (a value in the file) is now Secret "
          "imported_filebeat_2_2_password: set its value",
      }));
}

// Two routes that share one Secret name must not produce two files with the same path.
TEST(ImportBeats, OneSecretFileForOneSecretName) {
  // imported-a-sasl's password and imported-a's sasl.password share a name.
  TempDir dir;
  // a-sasl.yml is read before a.yml because '-' sorts before '.', which gives the order of the
  // routes below. Both passwords come to imported_a_sasl_password.
  write_input_tree(dir.path(), {{"a.yml", "filebeat.inputs: [{type: tcp}]\noutput.kafka.sasl.password: x\n"},
                                {"a-sasl.yml", "filebeat.inputs: [{type: udp}]\noutput.kafka.password: y\n"}});
  auto layer = import_beats(BeatKind::Filebeat, dir.path(), ImportOptions{});
  ASSERT_TRUE(layer) << layer.error().to_string();
  EXPECT_EQ(file_paths(*layer), (std::vector<std::string>{"routes/imported-a-sasl.toml", "routes/imported-a.toml",
                                                          "secrets/imported_a_sasl_password.toml"}));
  // The list of names is shortened along with the files, not just the files.
  EXPECT_EQ(layer->secrets, std::vector<std::string>{"imported_a_sasl_password"});
}

// Fixes the order over two configurations: first what each conversion says, file by file, then
// what rendering says about each written file.
TEST(ImportBeats, WarningOrderEndsWithTheNotesOfLayerRouteAndSecrets) {
  TempDir dir;
  // filebeat.yaml sorts first and keeps the plain tag, so filebeat.yml gets -2. The id t occurs
  // twice within filebeat.yml and clashes; the t of filebeat.yaml does not, since its prefix
  // differs.
  write_input_tree(dir.path(), {{"filebeat.yml",
                                 "filebeat.inputs: [{type: tcp, id: t}, {type: tcp, id: t}]\n"
                                 "output.logstash: {token: t}\n"},
                                {"filebeat.yaml", "filebeat.inputs: [{type: tcp, id: t}]\n"}});
  ImportOptions options;
  // Not a valid owner on purpose: every rendered file repeats the note about it, so its three
  // copies stand for the layer, the one route and the one Secret.
  options.owner = "Not A Slug";
  auto layer = import_beats(BeatKind::Filebeat, dir.path(), options);
  ASSERT_TRUE(layer) << layer.error().to_string();
  EXPECT_EQ(layer->warnings,
            (std::vector<std::string>{
                "filebeat.yaml: no output imported; attach a route to the layer",
                "filebeat.yml: output.logstash.token (a value in the file) is now Secret imported_filebeat_2_token: "
                "set its value",
                "filebeat.yml: inputs.filebeat-2-t appears twice; the later one is kept",
                "metadata.owner: owner \"Not A Slug\" is not a team slug",
                "metadata.owner: owner \"Not A Slug\" is not a team slug",
                "metadata.owner: owner \"Not A Slug\" is not a team slug",
            }));
}

// The path is matched as Filebeat matches it: Go's patterns, segment by
// segment, relative to the configuration.
TEST(ResolveBeatInputFiles, MatchedAsFilebeatMatchesThePattern) {
  // One tree serves every row. The contents are mostly not lists of inputs, which does not matter:
  // the files are read as text here and not parsed.
  TempDir dir;
  write_input_tree(dir.path(), {{"etc/inputs.d/a.yml", "- type: tcp\n"},
                                {"etc/inputs.d/b.yaml", "x"},
                                {"etc/inputs.d/app-1.yml", "x"},
                                {"etc/inputs.d/app-22.yml", "x"},
                                {"etc/inputs.d/myapp.yml", "x"},
                                {"etc/inputs.d/c.yml.disabled", "x"},
                                {"etc/inputs.d/za*.yml", "y"},
                                {"etc/inputs.d/[x].yml", "y"},
                                {"etc/inputs.d/.hidden.yml", "y"},
                                {"etc/inputs.d/\xe2\x82\xac.yml", "y"},
                                {"etc/inputs.d/sub/d.yml", "x"},
                                {"etc/more.d/e.yml", "x"},
                                {"etc/top.inputs", "z"},
                                {"etc/back\\slash.inputs", "w"},
                                {"elsewhere/e.yml", "e"}});
  // A directory whose name matches *.yml, to show that a match must be a regular file to count.
  std::filesystem::create_directory(dir.path() / "etc/inputs.d/dir.yml");
  // The configuration directory is etc and not the root of the tree, so that elsewhere/ lies
  // outside it and is shown with its whole path.
  const std::filesystem::path etc = dir.path() / "etc";
  struct Case {
    const char* name;
    std::string setting;
    std::vector<std::string> names;
  };
  // Expected names are in byte order: '.' before '[', before the letters, and the three-byte
  // character last. [^a-l] leaves a.yml and both app files out, as 'a' is in the range, and keeps
  // myapp.yml. [!a] is a class of the two characters '!' and 'a', so it matches exactly the names
  // that begin with 'a'. The file with a backslash in its name comes back with '/', because
  // read_input_file turns every backslash in the shown name.
  const Case cases[] = {
      {"${path.config}/ removed, * is any run, dots included",
       "${path.config}/inputs.d/*.yml",
       {"inputs.d/.hidden.yml", "inputs.d/[x].yml", "inputs.d/a.yml", "inputs.d/app-1.yml", "inputs.d/app-22.yml",
        "inputs.d/myapp.yml", "inputs.d/za*.yml", "inputs.d/\xe2\x82\xac.yml"}},
      {"a star in the middle", "inputs.d/app-*.yml", {"inputs.d/app-1.yml", "inputs.d/app-22.yml"}},
      {"? is one character, a multi-byte one too", "inputs.d/?.yml", {"inputs.d/a.yml", "inputs.d/\xe2\x82\xac.yml"}},
      {"a class", "inputs.d/[ab].y*", {"inputs.d/a.yml", "inputs.d/b.yaml"}},
      {"a negated class with a range",
       "inputs.d/[^a-l]*.yml",
       {"inputs.d/.hidden.yml", "inputs.d/[x].yml", "inputs.d/myapp.yml", "inputs.d/za*.yml",
        "inputs.d/\xe2\x82\xac.yml"}},
      {"'!' is no negation", "inputs.d/[!a]*.yml", {"inputs.d/a.yml", "inputs.d/app-1.yml", "inputs.d/app-22.yml"}},
      {"escaped brackets and star are themselves", "inputs.d/\\[x\\].yml", {"inputs.d/[x].yml"}},
      {"an escaped star matches only a star", "inputs.d/za\\*.yml", {"inputs.d/za*.yml"}},
      {"a name without a pattern is that file, no file that ends like it",
       "inputs.d/app-1.yml",
       {"inputs.d/app-1.yml"}},
      {"stars do not cross a '/'", "*.yml", {}},
      {"patterns in a directory's segment", "*.d/[ae].yml", {"inputs.d/a.yml", "more.d/e.yml"}},
      {"a directory never matches, though its name does", "inputs.d/d*.yml", {}},
      {"no '/': the configuration directory, backslashes turned", "*.inputs", {"back/slash.inputs", "top.inputs"}},
      {"an absolute directory keeps its whole path",
       (dir.path() / "elsewhere").string() + "/*.yml",
       {(dir.path() / "elsewhere/e.yml").string()}},
      {"a directory that does not exist: nothing, silently", "${path.config}/missing.d/*.yml", {}},
      {"a directory that is a file: nothing, silently", "top.inputs/*.yml", {}},
      {"${path.config} and doubled '/'s, which Go cleans away",
       "${path.config}//inputs.d//*.yml",
       {"inputs.d/.hidden.yml", "inputs.d/[x].yml", "inputs.d/a.yml", "inputs.d/app-1.yml", "inputs.d/app-22.yml",
        "inputs.d/myapp.yml", "inputs.d/za*.yml", "inputs.d/\xe2\x82\xac.yml"}},
      {"a last '/': Go matches the empty name after it, which no file has", "inputs.d/*/", {}},
      {"a last '/' after a plain name", "inputs.d/", {}},
      {"'..' is a segment as written, left for the system to follow", "inputs.d/../more.d/*.yml", {"more.d/e.yml"}},
      {"'..' after a directory that is not there reaches nothing", "missing.d/../more.d/*.yml", {}},
  };
  for (const auto& c : cases) {
    // Single quotes in YAML leave backslashes, brackets and stars alone, so the pattern arrives
    // exactly as the row has it.
    auto files =
        resolve_beat_input_files("filebeat.yml", "filebeat.config.inputs:\n  path: '" + c.setting + "'\n", etc);
    ASSERT_TRUE(files) << c.name << ": " << files.error().to_string();
    std::vector<std::string> names;
    for (const InputFile& f : *files) names.push_back(f.name);
    // Compares order as well as content, since the position of an input decides the number in a
    // generated id.
    EXPECT_EQ(names, c.names) << c.name;
  }
  // None of these name input files, and none is an error at this point. The text that is not YAML
  // is included: resolving yields nothing for it, and the conversion that follows in an import
  // reports it.
  for (const char* config : {"filebeat.config.inputs.path: 5\n", "filebeat.config: {inputs: {}}\n", "[1]\n", "a: [\n",
                             "winlogbeat.event_logs: []\n"}) {
    auto files = resolve_beat_input_files("filebeat.yml", config, etc);
    ASSERT_TRUE(files) << config;
    EXPECT_TRUE(files->empty()) << config;
  }
  // Written only after the table, because its name would match many of the patterns there and end
  // those rows with an error. The first byte announces a second one that does not follow.
  write_test_file(etc / "inputs.d/bad.yml", "\xc3\x28");
  auto unreadable = resolve_beat_input_files("filebeat.yml", "filebeat.config.inputs.path: inputs.d/*.yml\n", etc);
  ASSERT_FALSE(unreadable);
  // One unreadable file fails the whole call although others match; the message has the full path
  // and not the name relative to the configuration.
  EXPECT_EQ(unreadable.error().to_string(),
            "reading " + (etc / "inputs.d/bad.yml").string() + ": stream did not contain valid UTF-8");
}

// A pattern Filebeat refuses loads no input there: the import refuses it,
// naming the configuration, the setting and why.
TEST(ResolveBeatInputFiles, APatternFilebeatRefusesIsRefused) {
  TempDir dir;
  // The file is there so that a refusal cannot be confused with a pattern that finds nothing,
  // which is no error.
  write_input_tree(dir.path(), {{"inputs.d/a.yml", "- type: tcp\n"}});
  struct Case {
    const char* name;
    std::string setting;
    std::string why;
  };
  // The pattern is split at '/' before classes are read, so inputs[/]d gives the segment
  // "inputs[", whose class never closes. A ']' right after '[' closes the class at once, which
  // makes it empty.
  const Case cases[] = {
      {"a class without its ]", "inputs.d/[ab.yml", "[ without ]"},
      {"an empty class", "inputs.d/[]a].yml", "an empty class"},
      {"a range without its end", "inputs.d/[a-].yml", "a range without its end"},
      {"a class that starts with -", "inputs.d/[-a].yml", "a - where a class needs a character; write \\-"},
      {"a backslash at the end", "inputs.d/a.yml\\", "a backslash at the end"},
      {"in a directory's segment", "in[puts.d/*.yml", "[ without ]"},
      {"a class around a '/' splits into segments Filebeat refuses", "inputs[/]d/*.yml", "[ without ]"},
  };
  for (const auto& c : cases) {
    auto files =
        resolve_beat_input_files("filebeat.yml", "filebeat.config.inputs:\n  path: '" + c.setting + "'\n", dir.path());
    ASSERT_FALSE(files) << c.name;
    // The setting is shown through quoted(), the function the importer itself uses, so the row
    // with a backslash expects the same escaping.
    EXPECT_EQ(files.error().to_string(), "filebeat.yml: filebeat.config.inputs.path " + quoted(c.setting) +
                                             " is not a pattern Filebeat reads: " + c.why)
        << c.name;
  }
}

// However many files a directory holds, the pattern's walk is bounded.
TEST(ResolveBeatInputFiles, APatternThatReachesTooManyPathsIsRefused) {
  TempDir dir;
  std::filesystem::create_directory(dir.path() / "many");
  // The loop includes the limit itself: with a limit of 10000 it writes the files 0 to 10000, one
  // more than allowed.
  for (std::size_t i = 0; i <= kMaxPatternPaths; ++i) write_test_file(dir.path() / "many" / std::to_string(i), "");
  auto files = resolve_beat_input_files("filebeat.yml", "filebeat.config.inputs.path: 'many/*'\n", dir.path());
  ASSERT_FALSE(files);
  // The pattern is well formed and fails while it is being matched, so the text lacks "is not a
  // pattern Filebeat reads".
  EXPECT_EQ(files.error().to_string(),
            "filebeat.yml: filebeat.config.inputs.path \"many/*\": it reaches more than 10000 paths");
}

// What becomes of the files behind filebeat.config.inputs when a whole import runs: files that are
// not found are a warning, files that are broken are an error.
TEST(ImportBeats, InputFilesOfAConfiguration) {
  // An error is compared as a prefix; an empty one means success, and then the warnings must match
  // completely.
  struct Case {
    const char* name;
    std::map<std::string, std::string> files;
    std::string error;
    std::vector<std::string> warnings = {};
  };
  // The path is quoted because the braces of ${path.config} would otherwise be read as part of the
  // surrounding {...}.
  const std::string config = "filebeat.config.inputs: {path: \"${path.config}/inputs.d/*.yml\"}\n";
  // The first three rows keep an input of their own in filebeat.inputs, without which the import
  // would fail for want of inputs and never show its warnings. In the alias row each line repeats
  // the one before ten times: 10, 100, 1000 and so on up to ten million x on the seventh line,
  // from a file of a few hundred bytes.
  const Case cases[] = {
      {"no inputs.d: the import goes on and says why the inputs are not imported",
       {{"filebeat.yml", config + "filebeat.inputs: [{type: tcp}]\n"}},
       "",
       {"filebeat.yml: no output imported; attach a route to the layer",
        "filebeat.yml: filebeat.config.inputs (${path.config}/inputs.d/*.yml) are not imported: no file matches the "
        "path"}},
      {"a pattern that ends in '/' matches no file, for Go as for the import",
       {{"filebeat.yml", "filebeat.config.inputs.path: inputs.d/*/\nfilebeat.inputs: [{type: tcp}]\n"},
        {"inputs.d/a.yml", "- type: udp\n"},
        {"inputs.d/sub/b.yml", "- type: udp\n"}},
       "",
       {"filebeat.yml: no output imported; attach a route to the layer",
        "filebeat.yml: filebeat.config.inputs (inputs.d/*/) are not imported: no file matches the path"}},
      {"no path",
       {{"filebeat.yml", "filebeat.config.inputs.enabled: true\nfilebeat.inputs: [{type: tcp}]\n"}},
       "",
       {"filebeat.yml: no output imported; attach a route to the layer",
        "filebeat.yml: filebeat.config.inputs (?) are not imported: no path names their files"}},
      {"a YAML error in an input file names it",
       {{"filebeat.yml", config}, {"inputs.d/x.yml", "- [\n"}},
       "inputs.d/x.yml: not valid YAML: "},
      {"an input file that cannot be read", {{"filebeat.yml", config}, {"inputs.d/x.yml", "\xff"}}, "reading "},
      {"an input file alias bomb",
       {{"filebeat.yml", config},
        {"inputs.d/x.yml",
         "- &a [x, x, x, x, x, x, x, x, x, x]\n- &b [*a, *a, *a, *a, *a, *a, *a, *a, *a, *a]\n"
         "- &c [*b, *b, *b, *b, *b, *b, *b, *b, *b, *b]\n- &d [*c, *c, *c, *c, *c, *c, *c, *c, *c, *c]\n"
         "- &e [*d, *d, *d, *d, *d, *d, *d, *d, *d, *d]\n- &f [*e, *e, *e, *e, *e, *e, *e, *e, *e, *e]\n"
         "- [*f, *f, *f, *f, *f, *f, *f, *f, *f, *f]\n"}},
       "inputs.d/x.yml: not valid YAML: "},
  };
  for (const auto& c : cases) {
    TempDir dir;
    write_input_tree(dir.path(), c.files);
    // The configuration is named directly, so its parent directory is what the relative patterns
    // start from.
    auto layer = import_beats(BeatKind::Filebeat, dir.path() / "filebeat.yml", ImportOptions{});
    if (!c.error.empty()) {
      ASSERT_FALSE(layer) << c.name;
      EXPECT_EQ(layer.error().to_string().substr(0, c.error.size()), c.error) << c.name;
      continue;
    }
    ASSERT_TRUE(layer) << c.name << ": " << layer.error().to_string();
    // The full list shows that each missing file or path is reported once, after the note on the
    // output.
    EXPECT_EQ(layer->warnings, c.warnings) << c.name;
  }
}

// ${path.config} followed by doubled '/'s, as Go cleans the path: the input
// files are found, and their inputs imported.
TEST(ImportBeats, InputFilesBehindDoubledSlashes) {
  TempDir dir;
  // The output has hosts and no credential, so a clean run has nothing to warn about and the empty
  // list below means something.
  write_input_tree(dir.path(), {{"filebeat.yml",
                                 "filebeat.config.inputs.path: ${path.config}//inputs.d//*.yml\n"
                                 "output.logstash: {hosts: [l]}\n"},
                                {"inputs.d/a.yml", "- {type: udp, id: a}\n"}});
  auto layer = import_beats(BeatKind::Filebeat, dir.path() / "filebeat.yml", ImportOptions{});
  ASSERT_TRUE(layer) << layer.error().to_string();
  // A single configuration leaves ids without a prefix, so the id a of the input file is the whole
  // name.
  EXPECT_EQ(layer->instances, std::vector<std::string>{"inputs.a"});
  // In particular there is no warning that no file matches the path, which is how a pattern that
  // missed the file would show.
  EXPECT_EQ(layer->warnings, std::vector<std::string>{});
}

// Refusals name what the user wrote: the file, and the key path in it.
TEST(ImportBeats, RefusalsNameTheSourceFileAndKey) {
  // The largest unsigned 64-bit integer, 2^64 - 1, against the largest signed one, 2^63 - 1, which
  // is the limit for a value in a spec file.
  const std::string u64 = "integer 18446744073709551615, above 9223372036854775807";
  struct Case {
    const char* name;
    std::map<std::string, std::string> files;
    const char* path;
    std::string error;
  };
  const std::string from_files = "filebeat.config.inputs.path: inputs.d/*.yml\n";
  // In the first row the places follow the conversion and not the file: output, processors, then
  // inputs. Its password is just as large but is not listed, as it becomes a Secret reference and
  // is never written. Places in an input file count from its own list, so the second entry is [1].
  const Case cases[] = {
      {"an integer past the signed range, at its place in the configuration",
       {{"filebeat.yml",
         "filebeat.inputs:\n  - type: log\n    paths: [/a]\n    m: 18446744073709551615\n"
         "output.logstash:\n  hosts: [l:5044]\n  big: 18446744073709551615\n"
         "  password: 18446744073709551615\n"
         "processors:\n  - add_fields: {fields: {m: 18446744073709551615}}\n"}},
       "filebeat.yml",
       "filebeat.yml: a spec file cannot hold output.logstash.big (" + u64 + "), processors[0].add_fields.fields.m (" +
           u64 + "), filebeat.inputs[0].m (" + u64 + ")"},
      {"in an input file, at its place there",
       {{"filebeat.yml", from_files}, {"inputs.d/a.yml", "- type: udp\n- type: tcp\n  m: 18446744073709551615\n"}},
       "filebeat.yml",
       "inputs.d/a.yml: a spec file cannot hold [1].m (" + u64 + ")"},
      {"a disabled input, a dropped key and a leftover carry nothing: the inputs are what is missing",
       {{"filebeat.yml",
         "filebeat.inputs:\n  - {type: tcp, enabled: false, m: 18446744073709551615}\n"
         "setup.m: 18446744073709551615\n"}},
       "filebeat.yml",
       "filebeat.yml: no inputs to import"},
      {"no inputs: the file, not its stem",
       {{"filebeat.yml", "filebeat.inputs: [{type: tcp, enabled: false}]\n"}},
       "filebeat.yml",
       "filebeat.yml: no inputs to import"},
      {"no inputs in a directory: every configuration",
       {{"a.yml", "filebeat.inputs: []\n"}, {"b.yml", "filebeat.inputs: [{type: tcp, enabled: off}]\n"}},
       ".",
       "a.yml, b.yml: no inputs to import"},
      {"a dotted key the Beats read otherwise",
       {{"filebeat.yml",
         "filebeat.inputs: [{type: tcp}]\noutput: {logstash: {hosts: [a]}}\n"
         "output.logstash.hosts: [b]\n"}},
       "filebeat.yml",
       "filebeat.yml: the keys output and output.logstash.hosts both give a value at output.logstash.hosts, which "
       "the Beat may refuse or read otherwise; write it once"},
      {"a list index in an input file's dotted key",
       {{"filebeat.yml", from_files}, {"inputs.d/a.yml", "- type: log\n  paths.0: /a\n"}},
       "filebeat.yml",
       "inputs.d/a.yml: [0]: the key paths.0 holds 0, which the Beat reads as a list index, not a key; write the "
       "list itself"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    write_input_tree(dir.path(), c.files);
    auto layer = import_beats(BeatKind::Filebeat, dir.path() / c.path, ImportOptions{});
    ASSERT_FALSE(layer) << c.name;
    // Compared in full, so a refusal that names one place too many or too few fails as well.
    EXPECT_EQ(layer.error().to_string(), c.error) << c.name;
  }
}

// filebeat.config.inputs.enabled as Filebeat reads it: false in any form
// the Beats read as false loads none of the files, and the import brings in
// none of them either, without reading them; anything not a boolean is
// refused.
TEST(ImportBeats, DisabledInputFilesAreLeftOut) {
  struct Case {
    const char* name;
    // Put into the file unquoted, so each row chooses for itself between a YAML boolean, a number
    // and a text.
    std::string enabled;  // the YAML value
    std::vector<std::string> instances;
    std::string error = "";
  };
  // Expected whenever the files are left out, in the same words for every spelling of false.
  const std::string disabled_note =
      "filebeat.yml: filebeat.config.inputs (inputs.d/*.yml) is disabled; its input files are not imported";
  // An input from a file continues the count of filebeat.inputs: after tcp-1 it is udp-2. Rows
  // without instances are refusals.
  const Case cases[] = {
      {"false", "false", {"inputs.tcp-1"}},
      {"YAML 1.1 off", "off", {"inputs.tcp-1"}},
      {"YAML 1.1 n", "n", {"inputs.tcp-1"}},
      {"the text false", "'false'", {"inputs.tcp-1"}},
      {"the text 0", "'0'", {"inputs.tcp-1"}},
      {"true reads the files", "true", {"inputs.tcp-1", "inputs.udp-2"}},
      {"null is the default, true", "~", {"inputs.tcp-1", "inputs.udp-2"}},
      {"a text that is no boolean",
       "maybe",
       {},
       "filebeat.yml: filebeat.config.inputs.enabled is \"maybe\", which the Beat does not read as a boolean; write "
       "true or false"},
      {"a number",
       "2",
       {},
       "filebeat.yml: filebeat.config.inputs.enabled is 2, which the Beat does not read as a boolean; write true or "
       "false"},
      {"a variable the Beat puts in its place when it starts",
       "${FB_RELOAD:true}",
       {},
       "filebeat.yml: filebeat.config.inputs.enabled is \"${FB_RELOAD:true}\", which the Beat takes from the variable "
       "FB_RELOAD when it starts; the import cannot know its value: write true or false"},
  };
  for (const auto& c : cases) {
    // Each row runs twice, the second time with an input file that is not UTF-8. When the section
    // is disabled the import must still succeed, which proves that the file was not even read.
    for (bool unreadable : {false, true}) {
      TempDir dir;
      write_input_tree(dir.path(), {{"filebeat.yml",
                                     "filebeat.inputs: [{type: tcp}]\nfilebeat.config.inputs:\n"
                                     "  path: inputs.d/*.yml\n  enabled: " +
                                         c.enabled + "\n"},
                                    {"inputs.d/a.yml", unreadable ? "\xff" : "- type: udp\n"}});
      auto layer = import_beats(BeatKind::Filebeat, dir.path() / "filebeat.yml", ImportOptions{});
      // The refusal is the same in both runs, because `enabled` is judged before any input file is
      // opened.
      if (!c.error.empty()) {
        ASSERT_FALSE(layer) << c.name;
        EXPECT_EQ(layer.error().to_string(), c.error) << c.name;
        continue;
      }
      // Two expected instances mean that one came from the input file, so the row is one that
      // reads it.
      const bool files_read = c.instances.size() > 1;
      if (unreadable && files_read) {
        // Here the broken file must be noticed, the counterpart of the disabled rows.
        EXPECT_FALSE(layer) << c.name;
        continue;
      }
      ASSERT_TRUE(layer) << c.name << ": " << layer.error().to_string();
      EXPECT_EQ(layer->instances, c.instances) << c.name;
      const bool noted =
          std::find(layer->warnings.begin(), layer->warnings.end(), disabled_note) != layer->warnings.end();
      // The note and the reading of the files exclude each other, so the check works in both
      // directions.
      EXPECT_EQ(noted, !files_read) << c.name;
    }
  }
}

// The text as UTF-16 after its byte order mark.
std::string utf16(std::string_view text, bool big_endian) {
  // The mark is the same number in either order, U+FEFF, and tells a reader which byte of each
  // pair comes first.
  std::string out = big_endian ? "\xFE\xFF" : "\xFF\xFE";
  // Writes one 16-bit unit as two bytes. Callers split larger characters first, since anything
  // above 0xFFFF would lose its upper bits here.
  const auto put = [&](char32_t unit) {
    const char high = static_cast<char>(unit >> 8);
    const char low = static_cast<char>(unit & 0xFF);
    out += big_endian ? std::string{high, low} : std::string{low, high};
  };
  for (char32_t c : decode_utf8(text)) {
    // Characters past U+FFFF take two units, each with ten bits of the value less 0x10000. For
    // U+1F600 that is 0xF600: the upper bits 0x3D give 0xD83D, the lower bits 0x200 give 0xDE00.
    if (c >= 0x10000) {
      put(0xD800 + ((c - 0x10000) >> 10));
      put(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      put(c);
    }
  }
  return out;
}

// Files as Windows tools save them: a UTF-8 byte order mark and CR LF line
// ends, or UTF-16 after its byte order mark, which the Beats' loader
// decodes; UTF-16 it cannot decode is refused naming the file.
TEST(ImportBeats, FilesSavedOnWindows) {
  // A row either has instances or an error; the error decides which of the two is checked.
  struct Case {
    const char* name;
    BeatKind kind;
    std::map<std::string, std::string> files;
    std::vector<std::string> instances;  // empty: refused
    std::string error = "";
  };
  const std::string winlog = "winlogbeat.event_logs:\r\n  - name: Application\r\noutput.logstash:\r\n  hosts: [l]\r\n";
  // The note holds two-byte characters and one past U+FFFF, so that its UTF-16 form contains a
  // surrogate pair and the decoder is tried on more than ASCII.
  const std::string filebeat =
      "filebeat.inputs:\r\n  - {type: tcp, id: t, note: \u00e9t\u00e9-\U0001F600}\r\n"
      "filebeat.config.inputs.path: inputs.d/*.yml\r\noutput.logstash: {hosts: [l]}\r\n";
  const std::string input = "- {type: udp, id: u}\r\n";
  // The broken rows append bytes to a sound text. One "x" makes the number of bytes odd. D8 3D 00
  // 61 is a high surrogate followed by a plain letter, and 00 DC in little-endian order is the low
  // surrogate DC00 on its own. The lengths passed to std::string are needed because both literals
  // contain a zero byte.
  const Case cases[] = {
      {"a UTF-8 byte order mark",
       BeatKind::Winlogbeat,
       {{"winlogbeat.yml", "\xEF\xBB\xBF" + winlog}},
       {"inputs.application"}},
      {"a UTF-8 byte order mark, an input file too",
       BeatKind::Filebeat,
       {{"filebeat.yml", "\xEF\xBB\xBF" + filebeat}, {"inputs.d/a.yml", "\xEF\xBB\xBF" + input}},
       {"inputs.t", "inputs.u"}},
      {"UTF-16, little end first",
       BeatKind::Winlogbeat,
       {{"winlogbeat.yml", utf16(winlog, false)}},
       {"inputs.application"}},
      {"UTF-16, big end first, an input file too",
       BeatKind::Filebeat,
       {{"filebeat.yml", utf16(filebeat, true)}, {"inputs.d/a.yml", utf16(input, false)}},
       {"inputs.t", "inputs.u"}},
      {"two UTF-8 byte order marks",
       BeatKind::Filebeat,
       {{"filebeat.yml", "\xEF\xBB\xBF\xEF\xBB\xBF" + filebeat}, {"inputs.d/a.yml", input}},
       {},
       "filebeat.yml: not valid YAML: the text begins with two byte order marks (EF BB BF EF BB BF), which the "
       "Beats' YAML loader misreads: it refuses the file or drops a character of a key; save it with one mark or "
       "none"},
      {"two UTF-8 byte order marks before a comment",
       BeatKind::Winlogbeat,
       {{"winlogbeat.yml", "\xEF\xBB\xBF\xEF\xBB\xBF# logs\r\n" + winlog}},
       {},
       "winlogbeat.yml: not valid YAML: the text begins with two byte order marks (EF BB BF EF BB BF), which the "
       "Beats' YAML loader misreads: it refuses the file or drops a character of a key; save it with one mark or "
       "none"},
      // Two files saved with a mark and joined: the second mark is a
      // character of the key after it to the Beats' loader, which then loads
      // no input.
      {"two files saved with a mark, joined",
       BeatKind::Filebeat,
       {{"filebeat.yml",
         "\xEF\xBB\xBFoutput.logstash: {hosts: [l]}\r\n\xEF\xBB\xBF"
         "filebeat.inputs:\r\n"
         "  - {type: tcp, id: t}\r\n"}},
       {},
       ": no inputs to import"},
      {"UTF-16 cut short",
       BeatKind::Winlogbeat,
       {{"winlogbeat.yml", utf16(winlog, false) + "x"}},
       {},
       "winlogbeat.yml: UTF-16 text whose last character is cut short"},
      {"UTF-16 with half a surrogate pair",
       BeatKind::Winlogbeat,
       {{"winlogbeat.yml", utf16(winlog, true) + std::string("\xD8\x3D\0a", 4)}},
       {},
       "winlogbeat.yml: UTF-16 text with a high surrogate that no low one follows"},
      {"UTF-16 with a low surrogate alone",
       BeatKind::Winlogbeat,
       {{"winlogbeat.yml", utf16(winlog, false) + std::string("\0\xDC", 2)}},
       {},
       "winlogbeat.yml: UTF-16 text with a low surrogate that follows no high one"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    write_input_tree(dir.path(), c.files);
    auto layer = import_beats(c.kind, dir.path(), ImportOptions{});
    if (!c.error.empty()) {
      ASSERT_FALSE(layer) << c.name;
      // Compares the end only, so it does not matter which path a message puts before the file's
      // name.
      EXPECT_TRUE(layer.error().to_string().ends_with(c.error)) << c.name << ": " << layer.error().to_string();
      continue;
    }
    ASSERT_TRUE(layer) << c.name << ": " << layer.error().to_string();
    EXPECT_EQ(layer->instances, c.instances) << c.name;
    // The Beat's name is also the stem of each configuration, which gives the route its name. The
    // outputs hold no credentials, so no Secret file may follow.
    EXPECT_EQ(file_paths(*layer),
              std::vector<std::string>{"routes/imported-" + std::string(beat_name(c.kind)) + ".toml"})
        << c.name;
    if (c.kind == BeatKind::Filebeat) {
      // Whatever encoding the file came in, the layer holds the characters as UTF-8.
      EXPECT_NE(layer->content.find("\u00e9t\u00e9-\U0001F600"), std::string::npos) << c.name << ": " << layer->content;
    }
  }
}

// A null tag on a null spelling is a null to the Beats' loader, an option
// left unset, and the layer leaves it out as it leaves out an untagged null;
// on any other text that loader refuses it, as it refuses a timestamp tag on
// what is no timestamp. A decimal integer past 64 bits is the float it reads,
// said to be no longer exact, also in a section nobody imports.
TEST(ImportBeats, TaggedNullsAndIntegersPast64Bits) {
  const std::string head = "output.logstash: {hosts: [l]}\nfilebeat.inputs:\n  - type: tcp\n    id: a\n";
  struct Case {
    const char* name;
    std::string options;  // the input's option lines
    // Null marks a row that must be refused; the list after it then holds the error as its single
    // entry instead of warnings.
    Json stream;          // the stream written, or null when refused
    std::vector<std::string> warnings_or_error;
  };
  const std::string nulled = "filebeat.yml: spec.instances.\"inputs.a\".options.streams[0].";
  // The last row's number is 2^64, one more than the integer refused in
  // RefusalsNameTheSourceFileAndKey. That one is still a 64-bit integer that a spec file cannot
  // hold, while this one is read as a float, which can be written and therefore only draws a
  // warning.
  const Case cases[] = {
      {"!!null on the spellings of null",
       "    a: !!null ~\n    b: !!null null\n    c: !!null ''\n    d: !<tag:yaml.org,2002:null> ~\n    e: 1\n",
       Json::parse(R"({"id":"tcp-a","e":1})"),
       {nulled + "a is null; left out", nulled + "b is null; left out", nulled + "c is null; left out",
        nulled + "d is null; left out"}},
      {"!!null on a duration",
       "    close_inactive: !!null 30s\n",
       Json(),
       {"filebeat.yml: not valid YAML: line 5, column 21: close_inactive: 30s is not null, as its tag !!null asks"}},
      {"!!null on a number",
       "    m: !!null -1\n",
       Json(),
       {"filebeat.yml: not valid YAML: line 5, column 8: m: -1 is not null, as its tag !!null asks"}},
      {"!!timestamp on no timestamp",
       "    since: !!timestamp x\n",
       Json(),
       {"filebeat.yml: not valid YAML: line 5, column 12: since: x is not a timestamp, as its tag !!timestamp "
        "asks"}},
      {"an integer past 64 bits",
       "    m: 18446744073709551616\n",
       Json::parse(R"({"id":"tcp-a","m":1.8446744073709552e19})"),
       {"filebeat.yml: line 5, column 8: m: 18446744073709551616 is an integer past 64 bits, which the Beats' YAML "
        "loader reads as the float 1.8446744073709552e+19, no longer exact; check it"}},
  };
  for (const Case& c : cases) {
    TempDir dir;
    write_input_tree(dir.path(), {{"filebeat.yml", head + c.options}});
    auto layer = import_beats(BeatKind::Filebeat, dir.path() / "filebeat.yml", ImportOptions{});
    // Every row is checked, whichever fail before it.
    if (c.stream.is_null()) {
      if (layer) {
        ADD_FAILURE() << c.name << ": imported";
        continue;
      }
      // Compared in full, since the line and column are the point of these messages.
      EXPECT_EQ(layer.error().to_string(), c.warnings_or_error[0]) << c.name;
      continue;
    }
    if (!layer) {
      ADD_FAILURE() << c.name << ": " << layer.error().to_string();
      continue;
    }
    Json doc = document_of(layer->path, layer->content);
    // Compares the whole stream, so an option that should have been left out shows up as an extra
    // key. The id tcp-a is the type and the input's id.
    EXPECT_EQ(doc["spec"]["instances"]["inputs.a"]["options"]["streams"][0], c.stream) << c.name;
    EXPECT_EQ(layer->warnings, c.warnings_or_error) << c.name;
  }
  // In a section the import leaves out, the float is still what the Beat reads.
  TempDir dir;
  // The line starts without indentation, which ends the list of inputs in head and makes setup.big
  // a key of the top level.
  write_input_tree(dir.path(), {{"filebeat.yml", head + "setup.big: 18446744073709551616\n"}});
  auto layer = import_beats(BeatKind::Filebeat, dir.path() / "filebeat.yml", ImportOptions{});
  // Only success is required here; which warnings come with it is left open.
  ASSERT_TRUE(layer) << layer.error().to_string();
}

// One layer holds all a host's Beat configurations: past a spec file's key
// limit, the refusal says how to make smaller ones.
TEST(ImportBeats, PastTheKeyLimitTheRefusalSaysWhatToDo) {
  // Ten thousand options on a single input: together with the keys every layer has, that is past
  // the limit of 10000, whatever the exact number of those.
  std::string options;
  for (int i = 0; i < 10000; ++i) options += ", o" + std::to_string(i) + ": 1";
  TempDir dir;
  // The options continue the {...} of the input, which is why each begins with a comma.
  write_input_tree(dir.path(), {{"filebeat.yml", "filebeat.inputs: [{type: tcp, id: a" + options + "}]\n"}});
  auto layer = import_beats(BeatKind::Filebeat, dir.path() / "filebeat.yml", ImportOptions{});
  ASSERT_FALSE(layer);
  // The message has three parts: the configuration that was read, the file that would have been
  // written with the limit it breaks, and the advice set in build_elastic_layer through
  // over_limit_advice.
  EXPECT_EQ(layer.error().to_string(),
            "refusing to import filebeat.yml: layers/imported/filebeat.toml would be beyond a spec file limit: more "
            "than 10000 keys; split the inputs over several configuration files and import each file on its own");
}

}  // namespace
}  // namespace wick
