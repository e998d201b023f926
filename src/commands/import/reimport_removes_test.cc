// Importing the same input again after a file of it went (also one once
// imported alone), or with another --prefix: the files the earlier import
// wrote that this one writes no longer go in the same update, and are
// reported; one edited since stops the import, and each way on its refusal
// gives goes through.
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "api/testing/run_wickctl.h"
#include "commands/testing/import_scene.h"
#include "core/json.h"
#include "core/testing/temp_dir.h"
#include "workcopy/file_system.h"
#include "workcopy/import_record.h"

namespace wick {
namespace {

namespace fs = std::filesystem;

// Every regular file below `dir`, by relative path.
std::map<std::string, std::string> snapshot(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    if (entry.is_regular_file()) {
      files[entry.path().lexically_relative(dir).generic_string()] = read_test_file(entry.path());
    }
  }
  return files;
}

struct Case {
  std::string name;
  // Below the runner's directory, beside the working copy `wc`.
  std::map<std::string, std::string> inputs;
  // The first import, run in `wc`.
  std::vector<std::string> import;
  // Further imports before the change.
  std::vector<std::vector<std::string>> then;
  // The inputs changed before the second import: new text, or removed.
  std::map<std::string, std::optional<std::string>> change;
  // The second import, when it is not the first one again.
  std::vector<std::string> again;
  // The input as the refusal shows it.
  std::string shown;
  std::vector<std::string> removed;
  // Written again in place, not removed.
  std::vector<std::string> kept = {};
};

// A file of a directory whose files make a layer each, imported alone as
// well as with its directory, in each order, and then deleted: its layer
// goes as it does when the directory is always imported whole.
std::vector<Case> member_cases() {
  struct Directory {
    std::string importer;
    std::map<std::string, std::string> inputs;
    std::string dir;     // below the runner's directory
    std::string member;  // below `dir`
    std::string layer;
  };
  const std::vector<Directory> directories = {
      {"telegraf",
       {{"host/telegraf.conf", "[agent]\ninterval = \"10s\"\n"},
        {"host/telegraf.d/http.conf", "[[inputs.http]]\nurls = [\"http://localhost/metrics\"]\n"},
        {"host/telegraf.d/nginx.conf", "[[inputs.nginx]]\nurls = [\"http://localhost/status\"]\n"}},
       "host",
       "telegraf.d/nginx.conf",
       "layers/imported/nginx.toml"},
      {"vector",
       {{"vec/a.yaml", "sources: {a: {type: stdin}}\n"},
        {"vec/b.yaml", "sinks: {b: {type: blackhole, inputs: [a]}}\n"}},
       "vec",
       "b.yaml",
       "layers/imported/b.toml"},
      {"logstash",
       {{"ls/10-in.conf", "input { stdin {} }\n"}, {"ls/20-out.conf", "output { stdout {} }\n"}},
       "ls",
       "20-out.conf",
       "layers/imported/20-out.toml"},
  };
  // The imports before the file is deleted; the directory's comes after.
  struct Order {
    const char* name;
    std::vector<bool> whole;
  };
  const std::vector<Order> orders = {
      {"the directory, the file alone, the file deleted, the directory", {true, false}},
      {"the file alone, the file deleted, the directory", {false}},
      {"the file alone, the directory, the file deleted, the directory", {false, true}},
  };
  std::vector<Case> all;
  for (const Directory& d : directories) {
    const std::string dir = "../" + d.dir;
    const std::string alone = dir + "/" + d.member;
    for (const Order& order : orders) {
      Case c{.name = d.importer + ": " + order.name,
             .inputs = d.inputs,
             .change = {{d.dir + "/" + d.member, std::nullopt}},
             .again = {"import", d.importer, dir},
             .shown = order.whole.back() ? dir : alone,
             .removed = {d.layer}};
      for (const bool whole : order.whole) {
        std::vector<std::string> args = {"import", d.importer, whole ? dir : alone};
        if (c.import.empty()) {
          c.import = std::move(args);
        } else {
          c.then.push_back(std::move(args));
        }
      }
      all.push_back(std::move(c));
    }
  }
  // The Beats make one layer of a directory's configs: a config of it is
  // imported alone before its directory only.
  all.push_back({.name = "filebeat: the file alone, the file deleted, the directory",
                 .inputs = {{"host/filebeat-a.yml", "filebeat.inputs: [{type: tcp}]\noutput.logstash.hosts: [a]\n"},
                            {"host/filebeat-b.yml", "filebeat.inputs: [{type: udp}]\noutput.logstash.hosts: [b]\n"}},
                 .import = {"import", "filebeat", "../host/filebeat-a.yml"},
                 .change = {{"host/filebeat-a.yml", std::nullopt}},
                 .again = {"import", "filebeat", "../host"},
                 .shown = "../host/filebeat-a.yml",
                 .removed = {"layers/imported/filebeat-a.toml", "routes/imported-filebeat-a.toml"}});
  return all;
}

std::vector<Case> with_member_cases(std::vector<Case> rows) {
  for (Case& c : member_cases()) rows.push_back(std::move(c));
  return rows;
}

const std::vector<Case>& cases() {
  static const std::vector<Case> all = with_member_cases({
      {.name = "a Telegraf directory without one of its files",
       .inputs = {{"in/a.conf", "[[inputs.cpu]]\n"}, {"in/b.conf", "[[inputs.mem]]\n"}},
       .import = {"import", "telegraf", "../in"},
       .change = {{"in/b.conf", std::nullopt}},
       .shown = "../in",
       .removed = {"layers/imported/b.toml"}},
      {.name = "a Hiera hierarchy without a node's file",
       .inputs = {{"puppet/hiera.yaml",
                   "version: 5\nhierarchy:\n  - name: Per-node\n    path: nodes/%{trusted.certname}.yaml\n"
                   "  - name: Common\n    path: common.yaml\n"},
                  {"puppet/data/nodes/web01.yaml", "telegraf::inputs:\n  cpu: [{}]\n"},
                  {"puppet/data/common.yaml", "telegraf::inputs:\n  mem: [{}]\n"}},
       .import = {"import", "hiera", "../puppet", "--fact", "trusted.certname=host"},
       .change = {{"puppet/data/nodes/web01.yaml", std::nullopt}},
       .shown = "../puppet",
       .removed = {"layers/hiera/per-node/web01.toml"}},
      {.name = "a Filebeat config whose output went",
       .inputs = {{"beat/filebeat.yml", "filebeat.inputs: [{type: tcp}]\noutput.logstash.hosts: [l1]\n"}},
       .import = {"import", "filebeat", "../beat/filebeat.yml"},
       .change = {{"beat/filebeat.yml", "filebeat.inputs: [{type: tcp}]\n"}},
       .shown = "../beat/filebeat.yml",
       .removed = {"routes/imported-filebeat.toml"}},
      {.name = "a Winlogbeat config whose password went",
       .inputs = {{"beat/winlogbeat.yml",
                   "winlogbeat.event_logs: [{name: Security}]\noutput.elasticsearch: {hosts: [es], password: p}\n"}},
       .import = {"import", "winlogbeat", "../beat/winlogbeat.yml"},
       .change = {{"beat/winlogbeat.yml",
                   "winlogbeat.event_logs: [{name: Security}]\noutput.elasticsearch: {hosts: [es]}\n"}},
       .shown = "../beat/winlogbeat.yml",
       .removed = {"secrets/imported_winlogbeat_password.toml"}},
      {.name = "a Vector directory without one of its files",
       .inputs = {{"vec/a.yaml", "sources: {a: {type: stdin}}\n"},
                  {"vec/b.yaml", "sinks: {b: {type: blackhole, inputs: [a]}}\n"}},
       .import = {"import", "vector", "../vec"},
       .change = {{"vec/b.yaml", std::nullopt}},
       .shown = "../vec",
       .removed = {"layers/imported/b.toml"}},
      {.name = "a Logstash pipeline directory without one of its files",
       .inputs = {{"ls/a.conf", "input { stdin {} }\n"}, {"ls/b.conf", "output { stdout {} }\n"}},
       .import = {"import", "logstash", "../ls"},
       .change = {{"ls/b.conf", std::nullopt}},
       .shown = "../ls",
       .removed = {"layers/imported/b.toml"}},
      {.name = "a Telegraf member moved into a subdirectory of telegraf.d",
       .inputs = {{"host/telegraf.conf", "[agent]\n"}, {"host/telegraf.d/nginx.conf", "[[inputs.nginx]]\n"}},
       .import = {"import", "telegraf", "../host"},
       .change = {{"host/telegraf.d/nginx.conf", std::nullopt},
                  {"host/telegraf.d/web/nginx.conf", "[[inputs.nginx]]\n"}},
       .shown = "../host",
       .removed = {},
       .kept = {"layers/imported/nginx.toml"}},
      {.name = "a Telegraf member imported alone, then a directory of its name, then its directory",
       .inputs = {{"host/telegraf.conf", "[agent]\n"}, {"host/telegraf.d/nginx.conf", "[[inputs.nginx]]\n"}},
       .import = {"import", "telegraf", "../host/telegraf.d/nginx.conf"},
       .change = {{"host/telegraf.d/nginx.conf", std::nullopt}, {"host/telegraf.d/nginx.conf/notes.txt", "moved\n"}},
       .again = {"import", "telegraf", "../host"},
       .shown = "../host/telegraf.d/nginx.conf",
       .removed = {"layers/imported/nginx.toml"}},
      {.name = "the same input with another --prefix",
       .inputs = {{"in/a.conf", "[[inputs.cpu]]\n"}, {"in/b.conf", "[[inputs.mem]]\n"}},
       .import = {"import", "telegraf", "../in"},
       .again = {"import", "telegraf", "../in", "--prefix", "layers/web"},
       .shown = "../in",
       .removed = {"layers/imported/a.toml", "layers/imported/b.toml"}},
  });
  return all;
}

// The working copy beside the inputs, and the steps of a case.
struct Scene : ImportScene {
  void write_input(const std::string& path, const std::string& text) {
    // A directory that took a file's name gives it back.
    if (fs::is_directory(wickctl.dir() / path)) fs::remove_all(wickctl.dir() / path);
    fs::create_directories((wickctl.dir() / path).parent_path());
    write_test_file(wickctl.dir() / path, text);
  }

  // The first import, then the change of the inputs; gives the second import.
  std::vector<std::string> imported_then_changed(const Case& c) {
    for (const auto& [path, text] : c.inputs) write_input(path, text);
    const RunResult first = wickctl.run(c.import);
    EXPECT_EQ(first.status, 0) << first.err;
    for (const std::vector<std::string>& further : c.then) {
      const RunResult r = wickctl.run(further);
      EXPECT_EQ(r.status, 0) << r.err;
    }
    for (const std::string& path : c.removed) EXPECT_TRUE(fs::is_regular_file(wc / path)) << path;
    for (const auto& [path, text] : c.change) {
      if (text) {
        write_input(path, *text);
      } else {
        fs::remove(wickctl.dir() / path);
      }
    }
    return c.again.empty() ? c.import : c.again;
  }

  void expect_gone(const Case& c) {
    auto record = read_import_record(wc, real_file_system());
    ASSERT_TRUE(record.ok()) << record.error().to_string();
    for (const std::string& path : c.removed) {
      EXPECT_FALSE(fs::exists(wc / path)) << path;
      EXPECT_FALSE(record->contains(path)) << path;
    }
  }
};

TEST(ReimportRemoves, WhatTheImportWritesNoLongerGoes) {
  for (const Case& c : cases()) {
    for (const bool json : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (json ? ", JSON" : ""));
      Scene fresh;
      std::vector<std::string> again = fresh.imported_then_changed(c);
      if (json) again.insert(again.begin(), {"-o", "json"});
      const RunResult r = fresh.wickctl.run(again);
      ASSERT_EQ(r.status, 0) << r.err;
      if (json) {
        EXPECT_EQ(Json::parse(r.out)["removes"], Json(c.removed)) << r.out;
      } else {
        // Laid out as the lines of what the import replaces are.
        std::string removes;
        for (const std::string& path : c.removed) removes += "  removes " + path + "\n";
        EXPECT_TRUE(r.out.ends_with(removes)) << r.out;
        if (c.removed.empty()) EXPECT_EQ(r.out.find("removes "), std::string::npos) << r.out;
      }
      fresh.expect_gone(c);
      for (const std::string& path : c.kept) EXPECT_TRUE(fs::is_regular_file(fresh.wc / path)) << path;
      // Nothing more goes the next time.
      const RunResult next = fresh.wickctl.run(again);
      ASSERT_EQ(next.status, 0) << next.err;
      EXPECT_EQ(next.out.find("removes "), std::string::npos) << next.out;
      if (json) EXPECT_EQ(Json::parse(next.out)["removes"], Json::array());
    }
  }
}

// The refusal of removing `paths`, edited since the import of `shown`.
std::string edited_refusal(const std::vector<std::string>& paths, const std::string& shown) {
  const bool one = paths.size() == 1;
  std::string listed;
  for (const std::string& path : paths) listed += (listed.empty() ? "" : ", ") + path;
  const std::string it = one ? "it" : "them";
  return "error: refusing to remove " + listed + ": the import of " + shown + " wrote " + it +
         " and this import writes " + it + " no longer, but " + (one ? "it was" : "they were") +
         " edited since; to keep " + it + ", move " + it + " to another name, which no import removes, and give " +
         (one ? "the kept copy a new metadata.name, since a later import may write the old one again"
              : "each kept copy a new metadata.name, since a later import may write the old ones again") +
         "; to discard the edits, remove " + (one ? "the file" : "the files") + " first\n";
}

// The metadata.name of each spec file below `wc`, by its kind: a kind's
// names must be distinct.
std::multimap<std::string, std::string> object_names(const fs::path& wc) {
  std::multimap<std::string, std::string> names;
  for (const auto& [path, text] : snapshot(wc)) {
    if (path.starts_with(".glimmerwick/")) continue;
    const auto kind = text.find("kind = \"");
    const auto name = text.find("\nname = \"", text.find("[metadata]"));
    if (kind == std::string::npos || name == std::string::npos) continue;
    names.emplace(text.substr(kind, text.find('\n', kind) - kind),
                  text.substr(name + 1, text.find('\n', name + 1) - name - 1));
  }
  return names;
}

// The kept copy at `path` named `name` instead of what the import named it.
void rename_object(const fs::path& path, const std::string& name) {
  std::string text = read_test_file(path);
  const auto at = text.find("\nname = \"", text.find("[metadata]"));
  ASSERT_NE(at, std::string::npos) << text;
  text.replace(at + 1, text.find('\n', at + 1) - at - 1, "name = \"" + name + "\"");
  write_test_file(path, text);
}

TEST(ReimportRemoves, AnEditedFileStopsTheImportAndEachWayOnWorks) {
  enum class Way { Move, Remove };
  for (const Case& c : cases()) {
    // Nothing to edit where nothing goes.
    if (c.removed.empty()) continue;
    for (const Way way : {Way::Move, Way::Remove}) {
      SCOPED_TRACE(std::string(c.name) + (way == Way::Move ? ", moved" : ", removed"));
      Scene fresh;
      const std::vector<std::string> again = fresh.imported_then_changed(c);
      for (const std::string& path : c.removed) {
        write_test_file(fresh.wc / path, read_test_file(fresh.wc / path) + "# mine\n");
      }
      const auto before = snapshot(fresh.wc);
      const RunResult refused = fresh.wickctl.run(again);
      EXPECT_EQ(refused.status, 1);
      EXPECT_EQ(refused.out, "");
      EXPECT_EQ(refused.err, edited_refusal(c.removed, c.shown));
      EXPECT_EQ(snapshot(fresh.wc), before);
      // The way on, followed.
      std::vector<fs::path> kept;
      for (const std::string& path : c.removed) {
        if (way == Way::Remove) {
          fs::remove(fresh.wc / path);
          continue;
        }
        const std::string stem = fs::path(path).stem().string();
        const fs::path moved = fresh.wc / fs::path(path).replace_filename(stem + "-kept.toml");
        fs::rename(fresh.wc / path, moved);
        rename_object(moved, "kept-" + stem);
        kept.push_back(moved);
      }
      const RunResult r = fresh.wickctl.run(again);
      ASSERT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(r.out.find("removes "), std::string::npos) << r.out;
      fresh.expect_gone(c);
      for (const fs::path& moved : kept) EXPECT_NE(read_test_file(moved).find("# mine"), std::string::npos) << moved;
      // The input as it was, imported again: the kept copies stand beside
      // what the import writes, no two objects of one kind and name.
      for (const auto& [path, text] : c.inputs) fresh.write_input(path, text);
      const RunResult back = fresh.wickctl.run(again);
      ASSERT_EQ(back.status, 0) << back.err;
      for (const fs::path& moved : kept) EXPECT_TRUE(fs::is_regular_file(moved)) << moved;
      std::set<std::pair<std::string, std::string>> distinct;
      for (const auto& name : object_names(fresh.wc)) EXPECT_TRUE(distinct.insert(name).second) << name.second;
    }
  }
}

}  // namespace
}  // namespace wick
