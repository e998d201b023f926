// How an import names its input, end to end over the importers' table: a
// directory goes by one name however its path is spelt, and every message
// that names an input file keeps a hostile name on its one line, escaped.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "api/testing/hostile_values.h"
#include "api/testing/run_wickctl.h"
#include "commands/import/importer_table.h"
#include "commands/testing/import_scene.h"
#include "core/testing/temp_dir.h"
#include "output/terminal_text.h"

namespace wick {
namespace {

namespace fs = std::filesystem;

using InputFiles = std::map<std::string, std::string>;

// An importer's input directory, by path below it.
struct NamedInput {
  InputFiles files;
  // Another input whose layers its import writes beside these, named apart.
  InputFiles beside;
  // A file of `files` that the directory's import names otherwise than an
  // import of it alone would, so that imported alone it is refused; empty
  // for an importer whose files are not imported alone.
  std::string member;
  // Two files of `files` that, each imported alone, name one layer; none
  // for an importer whose files are not imported alone or name none alike.
  std::vector<std::string> alike = {};
};

// Every importer's row; one without a row here fails, so that a new one is
// held to these rules too.
const std::map<std::string, NamedInput>& named_inputs() {
  static const std::map<std::string, NamedInput> inputs = {
      {"telegraf",
       {{{"a.conf", "[[inputs.cpu]]\n"}, {"telegraf.d/a.conf", "[[inputs.mem]]\n"}},
        {{"other.conf", "[[inputs.disk]]\n"}},
        "telegraf.d/a.conf",
        {"a.conf", "telegraf.d/a.conf"}}},
      {"vector",
       {{{"a.yaml", "sources: {a: {type: stdin}}\n"},
         {"a.toml", "[sinks.b]\ntype = \"blackhole\"\ninputs = [\"a\"]\n"},
         {"sinks/out.yaml", "type: blackhole\ninputs: [a]\n"}},
        {{"other.yaml", "sources: {o: {type: stdin}}\n"}},
        "a.yaml",
        {"a.toml", "a.yaml"}}},
      {"logstash",
       {{{"a", "input { stdin {} }\n"}, {"a.conf", "output { stdout {} }\n"}},
        {{"other.conf", "filter { mutate {} }\n"}},
        "a.conf",
        {"a", "a.conf"}}},
      // A data file is read through its hierarchy, which gives it its level.
      {"hiera",
       {{{"hiera.yaml", "version: 5\nhierarchy:\n  - name: Common\n    path: common.yaml\n"},
         {"data/common.yaml", "telegraf::inputs:\n  mem: [{}]\n"}},
        {{"hiera.yaml", "version: 5\nhierarchy:\n  - name: Common\n    path: other.yaml\n"},
         {"data/other.yaml", "telegraf::inputs:\n  disk: [{}]\n"}},
        ""}},
      // The configs of a directory make one layer: one of them alone is a
      // part of it.
      {"filebeat",
       {{{"filebeat.yml", "filebeat.inputs: [{type: tcp}]\noutput.logstash.hosts: [a]\n"},
         {"edge.yml", "filebeat.inputs: [{type: syslog}]\noutput.logstash.hosts: [e]\n"}},
        {{"other.yml", "filebeat.inputs: [{type: udp}]\noutput.logstash.hosts: [b]\n"}},
        "filebeat.yml"}},
      {"winlogbeat",
       {{{"winlogbeat.yml", "winlogbeat.event_logs: [{name: App}]\noutput.logstash.hosts: [a]\n"},
         {"edge.yml", "winlogbeat.event_logs: [{name: Setup}]\noutput.logstash.hosts: [e]\n"}},
        {{"other.yml", "winlogbeat.event_logs: [{name: System}]\noutput.logstash.hosts: [b]\n"}},
        "winlogbeat.yml"}},
  };
  return inputs;
}

void write_input_files(const fs::path& dir, const InputFiles& files) {
  for (const auto& [path, text] : files) {
    fs::create_directories((dir / path).parent_path());
    write_test_file(dir / path, text);
  }
}

// Every file of the working copy the imports wrote, by relative path.
std::map<std::string, std::string> written_files(const fs::path& wc) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(wc)) {
    const std::string relative = entry.path().lexically_relative(wc).generic_string();
    if (entry.is_regular_file() && !relative.starts_with(".glimmerwick/")) {
      files[relative] = read_test_file(entry.path());
    }
  }
  return files;
}

// A directory given as DIR, DIR/, DIR/., ./DIR, DIR/x/.., DIR/../DIR, its
// absolute path or a link to it is one input: each import writes the same
// files under the same names, and none removes what another wrote.
TEST(InputNames, ADirectoryIsNamedTheSameHoweverItsPathIsSpelt) {
  for (const ImporterRow& row : importers()) {
    SCOPED_TRACE(row.name);
    const auto input = named_inputs().find(std::string(row.name));
    ASSERT_NE(input, named_inputs().end()) << "no input directory for this importer";
    ImportScene scene;
    const fs::path dir = scene.wickctl.dir() / "web-01";
    write_input_files(dir, input->second.files);
    fs::create_directories(dir / "x");
    fs::create_directory_symlink("web-01", scene.wickctl.dir() / "current");
    const std::vector<std::string> spellings = {
        "../web-01",           "../web-01/", "../web-01/.", "./../web-01",  "../web-01/x/..",
        "../web-01/../web-01", dir.string(), "../current",  "../current/.", "../current/x/..",
    };
    std::map<std::string, std::string> first;
    for (const std::string& spelling : spellings) {
      SCOPED_TRACE(spelling);
      const RunResult r = scene.wickctl.run({"import", std::string(row.name), spelling});
      ASSERT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(r.out.find("removes "), std::string::npos) << r.out;
      if (first.empty()) {
        first = written_files(scene.wc);
        ASSERT_FALSE(first.empty());
      }
      EXPECT_EQ(written_files(scene.wc), first);
    }
  }
}

// A file of a directory imported alone, where the directory's import
// gave its name to another of its files, is refused with the directory to
// import instead; importing the directory goes through and changes
// nothing.
TEST(InputNames, AFileNamedApartByItsDirectoryIsImportedWithIt) {
  for (const ImporterRow& row : importers()) {
    SCOPED_TRACE(row.name);
    const auto input = named_inputs().find(std::string(row.name));
    ASSERT_NE(input, named_inputs().end()) << "no input directory for this importer";
    if (input->second.member.empty()) continue;
    const std::string importer(row.name);
    ImportScene scene;
    write_input_files(scene.wickctl.dir() / "web-01", input->second.files);
    const RunResult whole = scene.wickctl.run({"import", importer, "../web-01"});
    ASSERT_EQ(whole.status, 0) << whole.err;
    const auto written = written_files(scene.wc);
    const std::string member = "../web-01/" + input->second.member;
    const RunResult alone = scene.wickctl.run({"import", importer, member});
    EXPECT_EQ(alone.status, 1);
    EXPECT_TRUE(alone.err.starts_with("error: refusing to import " + member + " alone: ")) << alone.err;
    EXPECT_TRUE(alone.err.ends_with("; import ../web-01 instead\n")) << alone.err;
    EXPECT_EQ(written_files(scene.wc), written);
    const RunResult again = scene.wickctl.run({"import", importer, "../web-01"});
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.out.find("removes "), std::string::npos) << again.out;
    EXPECT_EQ(written_files(scene.wc), written);
  }
}

// Two files of a directory that, each imported alone, name one layer: the
// second is refused with the directory to import, which names them apart,
// and not sent to another --prefix.
TEST(InputNames, TwoFilesOfADirectoryNamedAlikeAreImportedWithIt) {
  for (const ImporterRow& row : importers()) {
    SCOPED_TRACE(row.name);
    const auto input = named_inputs().find(std::string(row.name));
    ASSERT_NE(input, named_inputs().end()) << "no input directory for this importer";
    const std::vector<std::string>& alike = input->second.alike;
    if (alike.empty()) continue;
    ASSERT_EQ(alike.size(), 2u);
    const std::string importer(row.name);
    ImportScene scene;
    write_input_files(scene.wickctl.dir() / "web-01", input->second.files);
    const RunResult first = scene.wickctl.run({"import", importer, "../web-01/" + alike[0]});
    ASSERT_EQ(first.status, 0) << first.err;
    const auto written = written_files(scene.wc);
    const std::string second = "../web-01/" + alike[1];
    const RunResult alone = scene.wickctl.run({"import", importer, second});
    EXPECT_EQ(alone.status, 1);
    EXPECT_TRUE(alone.err.starts_with("error: refusing to import " + second + " alone: ")) << alone.err;
    EXPECT_TRUE(
        alone.err.ends_with(", another file of its directory, whose layers take the same names; import "
                            "../web-01 instead\n"))
        << alone.err;
    EXPECT_EQ(written_files(scene.wc), written);
    const RunResult whole = scene.wickctl.run({"import", importer, "../web-01"});
    EXPECT_EQ(whole.status, 0) << whole.err;
  }
}

// A name made of every hostile value a file's name can hold (a '/' it
// cannot): line feeds that would begin lines of the program's own, escapes
// that clear the screen or write the clipboard, a C1 control.
struct PoisonedName {
  std::string raw;
  std::string shown;  // as a message shows it, on its line
  std::vector<HostileValue> parts;
};

const PoisonedName& poisoned_name() {
  static const PoisonedName name = [] {
    PoisonedName made;
    for (const HostileValue& v : hostile_values()) {
      if (v.raw.find('/') != std::string::npos) continue;
      made.raw += v.raw;
      made.shown += v.shown;
      made.parts.push_back(v);
    }
    return made;
  }();
  return name;
}

// The line and paragraph separators, which viewers and some terminals take
// for line ends.
const PoisonedName& separated_name() {
  static const PoisonedName name{"a\u2028b\u2029c",
                                 "a\\u{2028}b\\u{2029}c",
                                 {{"line separator", "\u2028", "\\u{2028}", "\\u{2028}"},
                                  {"paragraph separator", "\u2029", "\\u{2029}", "\\u{2029}"}}};
  return name;
}

// Nothing of the name reaches the terminal raw, and `stream` names `shown`.
void expect_named_escaped(const RunResult& r, const std::string RunResult::*stream, const std::string& shown,
                          const PoisonedName& name) {
  for (const HostileValue& v : name.parts) {
    if (v.raw == v.shown) continue;
    EXPECT_EQ(r.out.find(v.raw), std::string::npos) << v.name << ":\n" << r.out;
    EXPECT_EQ(r.err.find(v.raw), std::string::npos) << v.name << ":\n" << r.err;
  }
  if (stream != nullptr) EXPECT_NE((r.*stream).find(shown), std::string::npos) << r.*stream;
}

// Every message that names an input file or an input directory, of every
// importer: the report, the refusals of a layer edited since, of another
// input's import in the way and of a member imported alone, and the
// warning of a file whose input is gone.
void expect_every_message_escapes(const PoisonedName& poisoned) {
  const std::string named = "../" + poisoned.shown;
  for (const ImporterRow& row : importers()) {
    SCOPED_TRACE(row.name);
    const auto input = named_inputs().find(std::string(row.name));
    ASSERT_NE(input, named_inputs().end()) << "no input directory for this importer";
    const std::string importer(row.name);
    const NamedInput& files = input->second;
    ImportScene scene;
    const fs::path dir = scene.wickctl.dir() / poisoned.raw;
    const fs::path copy = scene.wickctl.dir() / (poisoned.raw + "2");
    write_input_files(dir, files.files);
    write_input_files(copy, files.files);

    const RunResult imported = scene.wickctl.run({"import", importer, "../" + poisoned.raw});
    ASSERT_EQ(imported.status, 0) << imported.err;
    expect_named_escaped(imported, nullptr, "", poisoned);

    {
      SCOPED_TRACE("a layer edited since");
      const auto written = written_files(scene.wc);
      ASSERT_FALSE(written.empty());
      const auto& [path, text] = *written.begin();
      write_test_file(scene.wc / path, text + "# mine\n");
      const RunResult r = scene.wickctl.run({"import", importer, "../" + poisoned.raw});
      EXPECT_EQ(r.status, 1);
      expect_named_escaped(r, &RunResult::err, named, poisoned);
      write_test_file(scene.wc / path, text);
    }
    {
      SCOPED_TRACE("another input's import in the way");
      const RunResult r = scene.wickctl.run({"import", importer, "../" + poisoned.raw + "2", "--owner", "web"});
      EXPECT_EQ(r.status, 1);
      expect_named_escaped(r, &RunResult::err, named, poisoned);
    }
    if (!files.member.empty()) {
      SCOPED_TRACE("a member imported alone");
      const RunResult r = scene.wickctl.run({"import", importer, "../" + poisoned.raw + "/" + files.member});
      EXPECT_EQ(r.status, 1);
      expect_named_escaped(r, &RunResult::err, named + "/" + files.member, poisoned);
    }
    if (!files.member.empty()) {
      // Routes and secrets are named after the file: the refusal names a
      // copy of it to import instead.
      SCOPED_TRACE("a file of another input");
      const RunResult r = scene.wickctl.run({"import", importer, "../" + poisoned.raw + "2/" + files.member});
      EXPECT_EQ(r.status, 1);
      expect_named_escaped(r, &RunResult::err, named, poisoned);
    }
    {
      SCOPED_TRACE("the input gone");
      fs::remove_all(dir);
      write_input_files(scene.wickctl.dir() / "other", files.beside);
      const RunResult r = scene.wickctl.run({"import", importer, "../other"});
      EXPECT_EQ(r.status, 0) << r.err;
      expect_named_escaped(r, &RunResult::err, named, poisoned);
    }
  }
}

TEST(InputNames, EveryMessageNamingAnInputEscapesIt) { expect_every_message_escapes(poisoned_name()); }

// U+2028 and U+2029 in a name or a key, in the messages of every importer,
// escaped, and spelled alike whether the output kit or a key's quoted form
// escaped them.
TEST(InputNames, EveryMessageEscapesLineAndParagraphSeparators) {
  expect_every_message_escapes(separated_name());
  // A key, written with YAML's escapes of the two: the warning of a
  // component renamed, and the refusal of a value no layer holds.
  const PoisonedName& separated = separated_name();
  ImportScene scene;
  write_input_files(scene.wickctl.dir() / "host",
                    {{"renamed.yaml", "sources: {\"a\\Lb\\Pc\": {type: stdin}}\n"},
                     {"refused.yaml", "sources: {\"a\\Lb\\Pc\": {type: stdin, v: .inf}}\n"}});
  const RunResult renamed = scene.wickctl.run({"import", "vector", "../host/renamed.yaml"});
  EXPECT_EQ(renamed.status, 0) << renamed.err;
  expect_named_escaped(renamed, &RunResult::out, "sources." + separated.shown + ": renamed", separated);
  const RunResult refused = scene.wickctl.run({"import", "vector", "../host/refused.yaml"});
  EXPECT_EQ(refused.status, 1);
  // A key path quotes a key that is not bare as the layer writes it.
  expect_named_escaped(refused, &RunResult::err, "sources.\"a\\u{2028}b\\u{2029}c\".v (inf)", separated);
}

}  // namespace
}  // namespace wick
