// Importing again, as an operator does: the same source replaces what it
// wrote, another source's import and the user's own work are refused, and
// every refusal's advice, followed, goes through.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "api/testing/run_wickctl.h"
#include "commands/testing/import_scene.h"
#include "commands/testing/journey_testdata.h"
#include "core/testing/temp_dir.h"

namespace wick {
namespace {

namespace fs = std::filesystem;

// A working copy `wc` beside the hosts' inputs (`web-01/`, `web-02/`), the
// commands run in `wc`: inputs are named as `../web-01/telegraf.conf`.
class Reimport : public ::testing::Test, protected ImportScene {
 protected:
  void input(const std::string& path, const std::string& text) {
    fs::create_directories((wickctl.dir() / path).parent_path());
    write_test_file(wickctl.dir() / path, text);
  }
  std::string file(const std::string& path) { return read_test_file(wc / path); }

  RunResult ok(const std::vector<std::string>& args) {
    RunResult r = wickctl.run(args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    return r;
  }
  RunResult refused(const std::vector<std::string>& args, const std::string& err) {
    RunResult r = wickctl.run(args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, err);
    return r;
  }
};

const std::string kWebConf = "[[inputs.nginx]]\nurls = [\"http://localhost/status\"]\n";

TEST_F(Reimport, EditingTheInputAndImportingAgainReplacesTheLayer) {
  input("web-01/telegraf.conf", kWebConf);
  ok({"import", "telegraf", "../web-01/telegraf.conf"});
  input("web-01/telegraf.conf", kWebConf + "\n[[inputs.mem]]\n");
  const RunResult again = ok({"import", "telegraf", "../web-01/telegraf.conf"});
  EXPECT_EQ(again.out,
            "telegraf.conf \u2192 layers/imported/telegraf.toml (2 instance(s))\n"
            "  replaces layers/imported/telegraf.toml\n");
  EXPECT_NE(file("layers/imported/telegraf.toml").find("inputs.mem"), std::string::npos);
  // The same import once more, from another directory and through another
  // spelling of the path, is the same source.
  fs::create_directories(wc / "sub");
  wickctl.set_working_directory(wc / "sub");
  const RunResult same = ok({"import", "telegraf", "../../web-01/./telegraf.conf"});
  EXPECT_EQ(same.out, "telegraf.conf \u2192 layers/imported/telegraf.toml (2 instance(s))\n");
}

TEST_F(Reimport, TwoHostsTelegrafConfIntoOnePlace) {
  input("web-01/telegraf.conf", kWebConf);
  input("web-02/telegraf.conf", "[[inputs.cpu]]\n");
  ok({"import", "telegraf", "../web-01/telegraf.conf"});
  const std::string first = file("layers/imported/telegraf.toml");
  refused({"import", "telegraf", "../web-02/telegraf.conf"},
          "error: refusing to replace layers/imported/telegraf.toml: it holds the import of ../web-01/telegraf.conf; "
          "import with another --prefix\n");
  EXPECT_EQ(file("layers/imported/telegraf.toml"), first);
  // The advice, followed: both kept.
  ok({"import", "telegraf", "../web-02/telegraf.conf", "--prefix", "layers/web-02"});
  EXPECT_EQ(file("layers/imported/telegraf.toml"), first);
  EXPECT_NE(file("layers/web-02/telegraf.toml").find("inputs.cpu"), std::string::npos);
  // Each host goes on replacing its own.
  input("web-01/telegraf.conf", kWebConf + "\n[[inputs.disk]]\n");
  ok({"import", "telegraf", "../web-01/telegraf.conf"});
  EXPECT_NE(file("layers/imported/telegraf.toml").find("inputs.disk"), std::string::npos);
  // Another importer of the same place is named with its importer.
  input("web-03/telegraf.toml", "[sources.in]\ntype = \"stdin\"\n");
  refused({"import", "vector", "../web-03/telegraf.toml"},
          "error: refusing to replace layers/imported/telegraf.toml: it holds the telegraf import of "
          "../web-01/telegraf.conf; import with another --prefix\n");
}

// Filebeat and Winlogbeat name routes and secrets after the input file,
// whatever the --prefix.
TEST_F(Reimport, TwoHostsBeatsConfigsOfOneName) {
  struct Case {
    const char* beat;
    const char* config;  // %s: the host
  };
  const Case cases[] = {
      {"filebeat", "filebeat.inputs: [{type: tcp, tags: [%s]}]\noutput.elasticsearch: {hosts: [%s], password: p}\n"},
      {"winlogbeat",
       "winlogbeat.event_logs: [{name: Security, tags: [%s]}]\noutput.elasticsearch: {hosts: [%s], password: p}\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.beat);
    const std::string beat = c.beat;
    const std::string name = beat + ".yml";
    auto config = [&](const std::string& host) {
      std::string text = c.config;
      for (std::size_t at; (at = text.find("%s")) != std::string::npos;) text.replace(at, 2, host);
      return text;
    };
    input("web-01/" + name, config("es-01"));
    input("web-02/" + name, config("es-02"));
    ok({"import", beat, "../web-01/" + name});
    const std::string route = "routes/imported-" + beat + ".toml";
    const std::string first_route = file(route);
    const std::string rename =
        "routes and secrets are named after the input file, not after --prefix: import a "
        "copy of it under a name of its own, such as web-02-" +
        name;
    // Into the same place: the layer and the route, each with its way on;
    // the Secret's file is the same for both hosts.
    refused({"import", beat, "../web-02/" + name},
            "error: refusing to replace layers/imported/" + beat + ".toml: it holds the import of ../web-01/" + name +
                "; import with another --prefix\nrefusing to replace " + route + ": it holds the import of ../web-01/" +
                name + "; " + rename + "\n");
    // Another --prefix moves the layer only.
    refused(
        {"import", beat, "../web-02/" + name, "--prefix", "layers/web-02"},
        "error: refusing to replace " + route + ": it holds the import of ../web-01/" + name + "; " + rename + "\n");
    EXPECT_FALSE(fs::exists(wc / "layers/web-02"));
    // The advice, followed.
    fs::copy_file(wickctl.dir() / ("web-02/" + name), wickctl.dir() / ("web-02/web-02-" + name));
    ok({"import", beat, "../web-02/web-02-" + name});
    EXPECT_EQ(file(route), first_route);
    EXPECT_NE(file("routes/imported-web-02-" + beat + ".toml").find("es-02"), std::string::npos);
    EXPECT_TRUE(fs::exists(wc / ("secrets/imported_web_02_" + beat + "_password.toml")));
  }
}

// The refusal of a hand-edited file of the import's own, with the edits
// and how to keep or drop them.
std::string hand_edit_refusal(const std::string& path, const std::string& input) {
  return "error: refusing to replace " + path + ": it was edited after the import of " + input +
         " wrote it, and importing again would lose those edits; to keep them, submit them and import again once "
         "`rebase` has brought them in, or copy the file out of the working copy and remove it; to discard them, "
         "remove the file first\n";
}

TEST_F(Reimport, AHandEditedLayerIsRefused) {
  input("web-01/telegraf.conf", kWebConf);
  ok({"import", "telegraf", "../web-01/telegraf.conf"});
  const std::string layer = "layers/imported/telegraf.toml";
  write_test_file(wc / layer, file(layer) + "# reviewed\n");
  const std::string refusal = hand_edit_refusal(layer, "../web-01/telegraf.conf");
  refused({"import", "telegraf", "../web-01/telegraf.conf"}, refusal);
  // Another --prefix moves the import's layers, and the edited one may not
  // go either.
  refused({"import", "telegraf", "../web-01/telegraf.conf", "--prefix", "layers/fresh"},
          "error: refusing to remove " + layer +
              ": the import of ../web-01/telegraf.conf wrote it and this import writes it no longer, but it was "
              "edited since; to keep it, move it to another name, which no import removes, and give the kept copy a "
              "new metadata.name, since a later import may write the old one again; to discard the edits, remove "
              "the file first\n");
  EXPECT_FALSE(fs::exists(wc / "layers/fresh"));
  EXPECT_NE(file(layer).find("# reviewed"), std::string::npos);
  // Kept: copied out of the working copy, then removed.
  fs::copy_file(wc / layer, wickctl.dir() / "kept.toml");
  fs::remove(wc / layer);
  ok({"import", "telegraf", "../web-01/telegraf.conf"});
  EXPECT_NE(read_test_file(wickctl.dir() / "kept.toml").find("# reviewed"), std::string::npos);
  EXPECT_EQ(file(layer).find("# reviewed"), std::string::npos);
  // Discarded: removed.
  write_test_file(wc / layer, file(layer) + "# again\n");
  refused({"import", "telegraf", "../web-01/telegraf.conf"}, refusal);
  fs::remove(wc / layer);
  ok({"import", "telegraf", "../web-01/telegraf.conf"});
  EXPECT_EQ(file(layer).find("# again"), std::string::npos);
}

TEST_F(Reimport, AHandEditedRouteIsRefusedAsAHandEdit) {
  input("web-01/filebeat.yml", "filebeat.inputs: [{type: tcp}]\noutput.logstash.hosts: [l1]\n");
  ok({"import", "filebeat", "../web-01/filebeat.yml"});
  const std::string route = "routes/imported-filebeat.toml";
  write_test_file(wc / route, file(route) + "# mine\n");
  refused({"import", "filebeat", "../web-01/filebeat.yml", "--prefix", "layers/other"},
          hand_edit_refusal(route, "../web-01/filebeat.yml"));
  EXPECT_FALSE(fs::exists(wc / "layers/other"));
  fs::remove(wc / route);
  ok({"import", "filebeat", "../web-01/filebeat.yml"});
  EXPECT_EQ(file(route).find("# mine"), std::string::npos);
}

// NAME is the journey: a new export of it under another file name replaces
// the program's own file, and only hand edits are refused.
TEST_F(Reimport, JourneyImportChromeKnowsTheJourneyByItsName) {
  input("rec/Recording 1.json", journey_testdata("plain_recording.json"));
  input("rec/Recording 2.json", journey_testdata("recording.json"));
  ok({"journey", "import-chrome", "search", "../rec/Recording 1.json", "--owner", "web"});
  const std::string first = file("journeys/search.toml");
  // The same recording again replaces its script.
  const RunResult again = ok({"journey", "import-chrome", "search", "../rec/Recording 1.json", "--owner", "ops"});
  EXPECT_NE(again.out.find("\nreplaces journeys/search.toml\n"), std::string::npos) << again.out;
  EXPECT_NE(file("journeys/search.toml").find("owner = \"ops\""), std::string::npos);
  // A new export under the same NAME replaces it too.
  const RunResult newer = ok({"journey", "import-chrome", "search", "../rec/Recording 2.json", "--owner", "web"});
  EXPECT_NE(newer.out.find("\nreplaces journeys/search.toml\n"), std::string::npos) << newer.out;
  EXPECT_NE(file("journeys/search.toml"), first);
  EXPECT_FALSE(fs::exists(wc / "journeys/search-2.toml"));
  // A hand edit is refused; removing the file first discards it.
  write_test_file(wc / "journeys/search.toml", file("journeys/search.toml") + "# tuned\n");
  refused({"journey", "import-chrome", "search", "../rec/Recording 1.json", "--owner", "web"},
          hand_edit_refusal("journeys/search.toml", "../rec/Recording 2.json"));
  EXPECT_NE(file("journeys/search.toml").find("# tuned"), std::string::npos);
  fs::remove(wc / "journeys/search.toml");
  ok({"journey", "import-chrome", "search", "../rec/Recording 1.json", "--owner", "web"});
  EXPECT_EQ(file("journeys/search.toml"), first);
  // Another NAME is another journey.
  ok({"journey", "import-chrome", "checkout", "../rec/Recording 2.json", "--owner", "web"});
  EXPECT_EQ(file("journeys/search.toml"), first);
}

// A file is the same source whether it was given alone or with its
// directory: each import replaces what the other wrote from it.
TEST_F(Reimport, AFileAloneAndWithItsDirectoryAreOneSource) {
  input("web-01/a.conf", "[[inputs.cpu]]\n");
  input("web-01/b.conf", "[[inputs.mem]]\n");
  ok({"import", "telegraf", "../web-01/a.conf"});
  input("web-01/a.conf", "[[inputs.cpu]]\npercpu = true\n");
  const RunResult whole = ok({"import", "telegraf", "../web-01"});
  EXPECT_EQ(whole.out,
            "a.conf \u2192 layers/imported/a.toml (1 instance(s))\n"
            "  replaces layers/imported/a.toml\n"
            "b.conf \u2192 layers/imported/b.toml (1 instance(s))\n");
  // The reverse: one file of the directory again, alone; the directory's
  // other layers stay.
  input("web-01/a.conf", "[[inputs.cpu]]\npercpu = false\n");
  const RunResult alone = ok({"import", "telegraf", "../web-01/a.conf"});
  EXPECT_EQ(alone.out, "a.conf \u2192 layers/imported/a.toml (1 instance(s))\n  replaces layers/imported/a.toml\n");
  EXPECT_NE(file("layers/imported/b.toml").find("inputs.mem"), std::string::npos);
  // And the directory once more, without b.conf.
  fs::remove(wickctl.dir() / "web-01/b.conf");
  const RunResult fewer = ok({"import", "telegraf", "../web-01"});
  EXPECT_EQ(fewer.out, "a.conf \u2192 layers/imported/a.toml (1 instance(s))\n  removes layers/imported/b.toml\n");
}

// Filebeat makes one layer of a directory's configs: a config of it
// imported alone would hold the same inputs again, and the directory is
// the way on; a config imported alone and then with its directory is
// replaced by the directory's import.
TEST_F(Reimport, ABeatsDirectoryAndOneOfItsConfigs) {
  input("host/filebeat-a.yml", "filebeat.inputs: [{type: tcp}]\noutput.logstash.hosts: [a]\n");
  input("host/filebeat-b.yml", "filebeat.inputs: [{type: udp}]\noutput.logstash.hosts: [b]\n");
  ok({"import", "filebeat", "../host"});
  const std::string layer = file("layers/imported/host.toml");
  refused({"import", "filebeat", "../host/filebeat-a.yml"},
          "error: refusing to import ../host/filebeat-a.yml alone: routes/imported-filebeat-a.toml, "
          "layers/imported/host.toml, routes/imported-filebeat-b.toml hold the import of ../host, made from it and "
          "other files; import ../host instead\n");
  EXPECT_FALSE(fs::exists(wc / "layers/imported/filebeat-a.toml"));
  // The advice, followed.
  input("host/filebeat-a.yml", "filebeat.inputs: [{type: tcp, id: x}]\noutput.logstash.hosts: [a]\n");
  const RunResult whole = ok({"import", "filebeat", "../host"});
  EXPECT_NE(whole.out.find("  replaces layers/imported/host.toml\n"), std::string::npos) << whole.out;
  EXPECT_NE(file("layers/imported/host.toml"), layer);
}

TEST_F(Reimport, ABeatsConfigAloneAndThenWithItsDirectory) {
  input("host/filebeat-a.yml", "filebeat.inputs: [{type: tcp}]\noutput.logstash.hosts: [a]\n");
  ok({"import", "filebeat", "../host/filebeat-a.yml"});
  input("host/filebeat-b.yml", "filebeat.inputs: [{type: udp}]\noutput.logstash.hosts: [b]\n");
  const RunResult whole = ok({"import", "filebeat", "../host"});
  EXPECT_TRUE(whole.out.ends_with("\n  removes layers/imported/filebeat-a.toml\n")) << whole.out;
  EXPECT_FALSE(fs::exists(wc / "layers/imported/filebeat-a.toml"));
  EXPECT_NE(file("layers/imported/host.toml").find("imported-filebeat-a"), std::string::npos);
}

// Each host's file fetched to the same local path: the selector tells the
// imports apart, and the advice keeps both.
TEST_F(Reimport, TwoHostsThroughOneLocalPath) {
  const std::string web_one = kWebConf;
  const std::string web_two = "[[inputs.cpu]]\n";
  const std::string layer = "layers/imported/telegraf.toml";
  input("fetched/telegraf.conf", web_one);
  ok({"import", "telegraf", "../fetched/telegraf.conf", "--selector", "host=web-01"});
  const std::string first = file(layer);
  input("fetched/telegraf.conf", web_two);
  const std::string refusal =
      "error: refusing to replace layers/imported/telegraf.toml: it holds the import of ../fetched/telegraf.conf "
      "for --selector host=web-01; import with another --prefix to keep both; to replace it, remove the file first\n";
  refused({"import", "telegraf", "../fetched/telegraf.conf", "--selector", "host=web-02"}, refusal);
  EXPECT_EQ(file(layer), first);
  // Without a selector it is another source too.
  refused({"import", "telegraf", "../fetched/telegraf.conf"}, refusal);
  // The advice, followed: both kept, and each host goes on replacing its
  // own without removing the other's.
  ok({"import", "telegraf", "../fetched/telegraf.conf", "--selector", "host=web-02", "--prefix", "layers/web-02"});
  EXPECT_EQ(file(layer), first);
  EXPECT_NE(file("layers/web-02/telegraf.toml").find("inputs.cpu"), std::string::npos);
  input("fetched/telegraf.conf", web_one + "\n[[inputs.disk]]\n");
  const RunResult again = ok({"import", "telegraf", "../fetched/telegraf.conf", "--selector", "host=web-01"});
  EXPECT_EQ(again.out, "telegraf.conf \u2192 " + layer + " (2 instance(s))\n  replaces " + layer + "\n");
  EXPECT_NE(file("layers/web-02/telegraf.toml").find("inputs.cpu"), std::string::npos);
}

// The same file imported again with its hosts corrected: the refusal says
// how to replace the wrong layer, and following it leaves one layer, for
// the corrected hosts, which later imports replace.
TEST_F(Reimport, ALayerForTheWrongHostsIsReplacedOnceRemoved) {
  struct Case {
    std::string name;
    std::vector<std::string> wrong;
    std::vector<std::string> corrected;
    std::string holder;  // how the refusal names the wrong hosts
    std::string want;    // in the corrected layer
    std::string gone;    // of the wrong layer
  };
  const std::vector<Case> cases = {
      {"selector",
       {"--selector", "host=web-01"},
       {"--selector", "host=web-02"},
       "for --selector host=web-01",
       "host = \"web-02\"",
       "web-01"},
      {"owner", {"--owner", "web"}, {"--owner", "ops"}, "with --owner web", "owner = \"ops\"", "owner = \"web\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case in its own place: the input's directory and the prefix.
    const std::string given = "../" + c.name + "/telegraf.conf";
    const std::string layer = "layers/" + c.name + "/telegraf.toml";
    input(c.name + "/telegraf.conf", kWebConf);
    auto import = [&](const std::vector<std::string>& options) {
      std::vector<std::string> args = {"import", "telegraf", given, "--prefix", "layers/" + c.name};
      args.insert(args.end(), options.begin(), options.end());
      return args;
    };
    ok(import(c.wrong));
    refused(import(c.corrected), "error: refusing to replace " + layer + ": it holds the import of " + given + " " +
                                     c.holder +
                                     "; import with another --prefix to keep both; to replace it, remove the file "
                                     "first\n");
    // The advice, followed.
    fs::remove(wc / layer);
    const RunResult replaced = ok(import(c.corrected));
    EXPECT_EQ(replaced.out, "telegraf.conf \u2192 " + layer + " (1 instance(s))\n");
    EXPECT_NE(file(layer).find(c.want), std::string::npos) << file(layer);
    EXPECT_EQ(file(layer).find(c.gone), std::string::npos) << file(layer);
    EXPECT_EQ(std::distance(fs::directory_iterator(wc / "layers" / c.name), fs::directory_iterator()), 1);
    input(c.name + "/telegraf.conf", kWebConf + "\n[[inputs.mem]]\n");
    const RunResult again = ok(import(c.corrected));
    EXPECT_EQ(again.out, "telegraf.conf \u2192 " + layer + " (2 instance(s))\n  replaces " + layer + "\n");
  }
}

// The host's files fetched again to a new local path without a member:
// another path is another source, so the member's layer stays, but an
// import writing beside it says that nothing it was made from is left.
TEST_F(Reimport, ALayerWhoseInputsAreGoneIsKeptAndToldOf) {
  struct Case {
    std::string name;  // also the directories' and the prefix's
    std::string importer;
    std::map<std::string, std::string> fetched;  // below the first fetch
    std::string member;                          // left out of the second
    bool first_gone;
    std::string prefix;  // of the second import, below layers/
    std::string layer;   // of the member, below layers/{name}/
    std::string err;     // "{name}" stands for the name
  };
  const std::string nginx = "[[inputs.nginx]]\n";
  const std::vector<Case> cases = {
      {"gone",
       "telegraf",
       {{"telegraf.conf", "[agent]\n"}, {"telegraf.d/nginx.conf", nginx}},
       "telegraf.d/nginx.conf",
       true,
       "gone",
       "nginx.toml",
       "warning: layers/gone/nginx.toml is kept, but the input it was imported from "
       "(../gone-1/telegraf.d/nginx.conf) is gone and no import of this run writes it; remove it if the hosts no "
       "longer run it\n"},
      {"beats",
       "filebeat",
       {{"a.yml", "filebeat.inputs: [{type: tcp}]\n"}, {"b.yml", "filebeat.inputs: [{type: udp}]\n"}},
       "b.yml",
       true,
       "beats",
       "beats-1.toml",
       "warning: layers/beats/beats-1.toml is kept, but the inputs it was imported from (../beats-1/a.yml, "
       "../beats-1/b.yml) are gone and no import of this run writes it; remove it if the hosts no longer run it\n"},
      {"there",
       "telegraf",
       {{"telegraf.conf", "[agent]\n"}, {"telegraf.d/nginx.conf", nginx}},
       "telegraf.d/nginx.conf",
       false,
       "there",
       "nginx.toml",
       ""},
      {"elsewhere",
       "telegraf",
       {{"telegraf.conf", "[agent]\n"}, {"telegraf.d/nginx.conf", nginx}},
       "telegraf.d/nginx.conf",
       true,
       "elsewhere-2",
       "nginx.toml",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& [path, text] : c.fetched) input(c.name + "-1/" + path, text);
    ok({"import", c.importer, "../" + c.name + "-1", "--prefix", "layers/" + c.name});
    for (const auto& [path, text] : c.fetched) {
      if (path != c.member) input(c.name + "-2/" + path, text);
    }
    if (c.first_gone) fs::remove_all(wickctl.dir() / (c.name + "-1"));
    const RunResult r = wickctl.run({"import", c.importer, "../" + c.name + "-2", "--prefix", "layers/" + c.prefix});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, c.err);
    EXPECT_TRUE(fs::is_regular_file(wc / "layers" / c.name / c.layer));
  }
}

// A hierarchy's site imported alone, then the environment whose hierarchy
// reads the site's data, with a node's data file gone: Hiera's import does
// not say where a directory import looks, so the node's layer of the first
// import is another source's and stays, told of since the import writes
// its level; what the environment reads again it replaces.
TEST_F(Reimport, AHieraSiteAloneThenItsEnvironmentWithANodeFileGone) {
  const std::string levels =
      "hierarchy:\n  - name: Per-node\n    path: nodes/%{trusted.certname}.yaml\n"
      "  - name: Common\n    path: common.yaml\n";
  input("puppet/site/hiera.yaml", "version: 5\n" + levels);
  input("puppet/hiera.yaml", "version: 5\ndefaults:\n  datadir: site/data\n" + levels);
  input("puppet/site/data/nodes/web01.yaml", "telegraf::inputs:\n  cpu: [{}]\n");
  input("puppet/site/data/nodes/web02.yaml", "telegraf::inputs:\n  disk: [{}]\n");
  input("puppet/site/data/common.yaml", "telegraf::inputs:\n  mem: [{}]\n");
  ok({"import", "hiera", "../puppet/site", "--fact", "trusted.certname=host"});
  fs::remove(wickctl.dir() / "puppet/site/data/nodes/web01.yaml");
  const RunResult r = wickctl.run({"import", "hiera", "../puppet", "--fact", "trusted.certname=host"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err,
            "warning: layers/hiera/per-node/web01.toml is kept, but the input it was imported from "
            "(../puppet/site/data/nodes/web01.yaml) is gone and no import of this run writes it; remove it if the "
            "hosts no longer run it\n");
  EXPECT_EQ(r.out.find("removes "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("  replaces layers/hiera/common/common.toml\n"), std::string::npos) << r.out;
  EXPECT_NE(file("layers/hiera/per-node/web01.toml").find("inputs.cpu"), std::string::npos);
}

}  // namespace
}  // namespace wick
