// Random sequences of what an operator does to a configuration directory
// and its imports: the directory imported, one of its files imported
// alone, a file deleted and written again. After each directory import the
// working copy holds the layers of the files there and nothing else (what
// a file imported alone left is taken over), and each warning that a kept
// layer's inputs are gone is true.
#include <filesystem>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "api/testing/run_wickctl.h"
#include "core/testing/temp_dir.h"
#include "core/text.h"

namespace wick {
namespace {

namespace fs = std::filesystem;

struct Member {
  std::string path;  // below the directory
  std::string text;
  // Below layers/imported: the layer holding it when the directory is
  // imported, and when it is imported alone.
  std::string whole_layer;
  std::string alone_layer;
  // The instance its layer holds, imported alone or with the directory,
  // where it is a component of its own.
  std::string instance = {};
};

struct Directory {
  std::string importer;
  std::vector<Member> members;
};

const std::vector<Directory>& directories() {
  static const std::vector<Directory> all = {
      {"vector",
       {{"a.yaml", "sources: {a: {type: stdin}}\n", "a.toml", "a.toml"},
        {"b.toml", "[sinks.b]\ntype = \"blackhole\"\ninputs = [\"a\"]\n", "b.toml", "b.toml"},
        {"sources/s1.yaml", "type: stdin\n", "host.toml", "s1.toml", "sources.stdin.s1"},
        {"sources/s2.yaml", "type: demo_logs\nformat: json\n", "host.toml", "s2.toml", "sources.demo_logs.s2"},
        {"sinks/k.yaml", "type: blackhole\ninputs: [s1]\n", "host.toml", "k.toml", "sinks.blackhole.k"}}},
      {"telegraf",
       {{"telegraf.conf", "[agent]\ninterval = \"10s\"\n", "telegraf.toml", "telegraf.toml"},
        {"telegraf.d/a.conf", "[[inputs.cpu]]\n", "a.toml", "a.toml"},
        {"telegraf.d/web/b.conf", "[[inputs.nginx]]\n", "b.toml", "b.toml"}}},
      {"logstash",
       {{"10-in.conf", "input { stdin {} }\n", "10-in.toml", "10-in.toml"},
        {"20-out.conf", "output { stdout {} }\n", "20-out.toml", "20-out.toml"}}},
  };
  return all;
}

// What the warnings said, counted by whether the inputs they name are gone.
struct OrphanCounts {
  int right = 0;
  int wrong = 0;
};

class Sequence {
 public:
  explicit Sequence(const Directory& directory) : directory_(directory) {
    fs::create_directories(wc_ / ".glimmerwick");
    write_test_file(wc_ / ".glimmerwick/base.json", "{\"revision\": 1}\n");
    wickctl_.set_working_directory(wc_);
    for (const Member& m : directory_.members) write(m);
  }

  void write(const Member& m) {
    fs::create_directories((host() / m.path).parent_path());
    write_test_file(host() / m.path, m.text);
  }
  bool present(const Member& m) const { return fs::is_regular_file(host() / m.path); }
  void remove(const Member& m) { fs::remove(host() / m.path); }

  // The import's refusal, or "" once it went through; its warnings counted.
  std::string import(const std::string& input, OrphanCounts& counts, std::string& log) {
    const RunResult r = wickctl_.run({"import", directory_.importer, input});
    log += "import " + input + " -> " + std::to_string(r.status) + "\n" + r.err;
    count_orphan_warnings(r.err, counts, log);
    return r.status == 0 ? "" : r.err;
  }

  // Whether the layer below layers/imported holds the instance.
  bool holds(const std::string& layer, const std::string& instance) const {
    return read_test_file(wc_ / "layers/imported" / layer).find("\"" + instance + "\"") != std::string::npos;
  }

  // The files below layers/imported.
  std::set<std::string> layers() const {
    std::set<std::string> found;
    const fs::path dir = wc_ / "layers/imported";
    if (!fs::exists(dir)) return found;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
      if (entry.is_regular_file()) found.insert(entry.path().lexically_relative(dir).generic_string());
    }
    return found;
  }

 private:
  fs::path host() const { return wickctl_.dir() / "host"; }

  // "warning: {path} is kept, but the input(s) it was imported from ({list})
  // is/are gone ...": right when no input named is a file any more.
  void count_orphan_warnings(const std::string& err, OrphanCounts& counts, std::string& log) const {
    for (std::string_view line : split_text(err, '\n')) {
      if (!line.starts_with("warning: ") || line.find(" is kept, but ") == std::string_view::npos) continue;
      const std::size_t open = line.find(" imported from (");
      const std::size_t close = line.find(") ", open);
      if (open == std::string_view::npos || close == std::string_view::npos) {
        ++counts.wrong;
        continue;
      }
      const std::size_t start = open + std::string_view(" imported from (").size();
      bool gone = true;
      for (std::string_view input : split_text(line.substr(start, close - start), ',')) {
        while (input.starts_with(' ')) input.remove_prefix(1);
        if (fs::exists(wc_ / std::string(input))) gone = false;
      }
      ++(gone ? counts.right : counts.wrong);
      if (!gone) log += "  ^ a false orphan warning\n";
    }
  }

  const Directory& directory_;
  WickctlRunner wickctl_;
  fs::path wc_ = wickctl_.dir() / "wc";
};

// One random sequence: a step is the directory's import, a present file's
// import alone, a file deleted or a deleted one written again.
void run_sequence(const Directory& directory, std::mt19937& random, OrphanCounts& counts) {
  Sequence sequence(directory);
  std::string log;
  const std::size_t steps = 4 + random() % 6;
  for (std::size_t step = 0; step < steps; ++step) {
    const Member& m = directory.members[random() % directory.members.size()];
    switch (random() % 4) {
      case 0: {
        const std::string refusal = sequence.import("../host", counts, log);
        std::set<std::string> want;
        for (const Member& each : directory.members) {
          if (sequence.present(each)) want.insert(each.whole_layer);
        }
        if (want.empty()) {
          EXPECT_NE(refusal, "") << log;
          break;
        }
        ASSERT_EQ(refusal, "") << log;
        EXPECT_EQ(sequence.layers(), want) << log;
        for (const Member& each : directory.members) {
          if (sequence.present(each) && !each.instance.empty()) {
            EXPECT_TRUE(sequence.holds(each.whole_layer, each.instance)) << each.instance << "\n" << log;
          }
        }
        break;
      }
      case 1: {
        if (!sequence.present(m)) break;
        const std::string refusal = sequence.import("../host/" + m.path, counts, log);
        // Alone, a file that a layer holds with others is refused, naming
        // the import to run instead; any other file is imported.
        // A component file alone is that component, and nothing else.
        if (refusal.empty()) {
          EXPECT_TRUE(sequence.layers().contains(m.alone_layer)) << log;
          if (!m.instance.empty()) EXPECT_TRUE(sequence.holds(m.alone_layer, m.instance)) << m.instance << "\n" << log;
        } else {
          EXPECT_NE(m.whole_layer, m.alone_layer) << log;
          EXPECT_NE(refusal.find("alone: "), std::string::npos) << log;
        }
        break;
      }
      case 2:
        sequence.remove(m);
        log += "removed " + m.path + "\n";
        break;
      default:
        if (!sequence.present(m)) {
          sequence.write(m);
          log += "wrote " + m.path + "\n";
        }
        break;
    }
  }
}

TEST(ReimportSequences, DirectoryImportsTakeOverAndOrphanWarningsAreTrue) {
  for (const Directory& directory : directories()) {
    SCOPED_TRACE(directory.importer);
    std::mt19937 random(20261217);
    OrphanCounts counts;
    for (int i = 0; i < 40 && !::testing::Test::HasFatalFailure(); ++i) run_sequence(directory, random, counts);
    EXPECT_EQ(counts.wrong, 0);
    std::cout << directory.importer << ": orphan warnings right " << counts.right << ", wrong " << counts.wrong << "\n";
  }
}

// The two faults of a directory whose component files make one layer: a
// file of it imported alone is replaced by the directory's import, and a
// top-level file imported alone says nothing of the directory's layer.
TEST(ReimportSequences, AVectorComponentFileAloneThenItsDirectoryAndBack) {
  const Directory& vector = directories().front();
  ASSERT_EQ(vector.importer, "vector");
  Sequence sequence(vector);
  OrphanCounts counts;
  std::string log;
  ASSERT_EQ(sequence.import("../host/sources/s1.yaml", counts, log), "") << log;
  ASSERT_EQ(sequence.import("../host", counts, log), "") << log;
  EXPECT_EQ(sequence.layers(), (std::set<std::string>{"a.toml", "b.toml", "host.toml"})) << log;
  ASSERT_EQ(sequence.import("../host/a.yaml", counts, log), "") << log;
  EXPECT_EQ(counts.right + counts.wrong, 0) << log;
}

// A directory whose one component file is its sink: imported alone after
// the directory, the file takes over the directory's layer and holds the
// sink, not global settings.
TEST(ReimportSequences, AVectorDirectorysOnlyComponentFileAlone) {
  const Directory vector{
      "vector", {{"sinks/bh.yaml", "type: blackhole\ninputs: [a]\n", "host.toml", "bh.toml", "sinks.blackhole.bh"}}};
  Sequence sequence(vector);
  OrphanCounts counts;
  std::string log;
  ASSERT_EQ(sequence.import("../host", counts, log), "") << log;
  ASSERT_EQ(sequence.import("../host/sinks/bh.yaml", counts, log), "") << log;
  EXPECT_EQ(sequence.layers(), (std::set<std::string>{"bh.toml"})) << log;
  EXPECT_TRUE(sequence.holds("bh.toml", "sinks.blackhole.bh")) << log;
  EXPECT_FALSE(sequence.holds("bh.toml", "settings.global")) << log;
}

}  // namespace
}  // namespace wick
