// A re-import killed at each step of its update, also one that removes
// files the input has no longer: once the next command has settled the
// working copy, the record of imports and the files agree, nothing is half
// written or half removed, so that the import, run again, replaces its own
// files. The kill comes at a step the update itself names, in a process
// of its own that the signal ends there, so the machine's speed decides
// nothing of where it lands.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <any>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "api/testing/run_wickctl.h"
#include "commands/import/import_family.h"
#include "commands/testing/import_scene.h"
#include "commands/testing/test_context.h"
#include "core/sha256.h"
#include "core/testing/temp_dir.h"
#include "core/testing/variables.h"
#include "grammar/command_def.h"
#include "grammar/parser.h"
#include "workcopy/file_system.h"
#include "workcopy/import_record.h"
#include "workcopy/testing/killed_writer.h"

namespace wick {
namespace {

namespace fs = std::filesystem;

// Few layers: each step of the update is a row of its own, so the update
// need not last for a kill to land in it.
constexpr int kLayers = 4;

const std::vector<std::string> kImport = {"import", "telegraf", "../in"};

// The import of kImport as the command line gives it.
ImportCommand import_command() {
  CommandDef root("wickctl");
  CommandDef import("import");
  augment_import_command(import);
  root.subcommand(std::move(import));
  Result<Matches> parsed = parse_command_line(root, kImport, no_variables);
  EXPECT_TRUE(parsed.ok()) << parsed.error().to_string();
  Result<std::any> read = read_import_command(*parsed->subcommand_matches());
  EXPECT_TRUE(read.ok()) << read.error().to_string();
  return std::any_cast<ImportCommand>(std::move(*read));
}

class ReimportKilled : public ::testing::Test, protected ImportScene {
 protected:
  // One layer per input; `round` tells the inputs of each round apart. The
  // first `count` inputs are there, the others not.
  void write_inputs(int round, int count = kLayers) {
    fs::create_directories(wickctl.dir() / "in");
    for (int i = 0; i < kLayers; ++i) {
      const fs::path input = wickctl.dir() / "in" / ("app" + std::to_string(i) + ".conf");
      if (i >= count) {
        fs::remove(input);
        continue;
      }
      write_test_file(input, "[[inputs.exec]]\ncommands = [\"/bin/check" + std::to_string(i) + "\"]\ntimeout = \"" +
                                 std::to_string(round + 1) + "s\"\n");
    }
  }

  void import_whole(const std::string& trace) {
    const RunResult run = wickctl.run(kImport);
    ASSERT_EQ(run.status, 0) << trace << ": " << run.err;
  }

  // The import in this process, each step of its update passed to `hook`.
  Result<int> import_here(const UpdateStepHook& hook) const {
    TestContext test;
    test.ctx.cwd = wc;
    return run_import(test.ctx, import_command(), hook);
  }

  // The steps of an undisturbed import of the inputs as they are.
  std::vector<std::string> steps_of_import() const {
    std::vector<std::string> steps;
    const Result<int> ran = import_here([&steps](std::string_view step) {
      steps.emplace_back(step);
      return StepAction::Go;
    });
    EXPECT_TRUE(ran.ok()) << ran.error().to_string();
    return steps;
  }

  // The import in a process of its own that `signal` ends as `step` comes.
  // True when it ended so.
  bool import_killed_at(const std::string& step, int signal) const {
    const ImportCommand command = import_command();
    const pid_t child = ::fork();
    if (child == 0) {
      ::signal(signal, SIG_DFL);
      TestContext test;
      test.ctx.cwd = wc;
      const Result<int> ran = run_import(test.ctx, command, [&](std::string_view at) {
        if (at == step) ::raise(signal);
        return StepAction::Go;
      });
      ::_exit(ran.ok() ? 0 : 1);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child) return false;
    return WIFSIGNALED(status) && WTERMSIG(status) == signal;
  }

  // Every layer's file holds what the record says the import wrote, the
  // record names every layer there is, and every layer is of one round.
  // Gives the number of layers.
  std::size_t expect_record_agrees(const std::string& trace) {
    auto record = read_import_record(wc, real_file_system());
    EXPECT_TRUE(record.ok()) << trace << ": " << record.error().to_string();
    if (!record.ok()) return 0;
    std::set<std::string> recorded, present, timeouts;
    for (const auto& [path, entry] : *record) {
      recorded.insert(path);
      const std::string now = read_test_file(wc / path);
      EXPECT_EQ(sha256_hex(now), entry.digest) << trace << ": " << path;
      timeouts.insert(now.substr(now.find("timeout")));
    }
    for (const auto& entry : fs::recursive_directory_iterator(wc / "layers")) {
      if (!entry.is_directory()) present.insert(entry.path().lexically_relative(wc).generic_string());
    }
    EXPECT_EQ(present, recorded) << trace << ": files and record differ";
    EXPECT_EQ(timeouts.size(), 1u) << trace << ": the layers are a mix of rounds";
    EXPECT_EQ(read_test_file(wc / ".glimmerwick/base.json"), "{\"revision\": 1}\n") << trace;
    EXPECT_FALSE(fs::exists(wc / ".glimmerwick/base")) << trace;
    return recorded.size();
  }

  // The next command settles what the killed import left: the layers are
  // all `before` or all `after`, and the import run again writes `after`.
  void expect_whole_after_the_kill(const std::string& trace, std::size_t before, std::size_t after) {
    testing::as_if_its_writer_was_killed(wc);
    const RunResult status = wickctl.run({"status"});
    EXPECT_EQ(status.status, 0) << trace << ": " << status.err;
    const std::size_t layers = expect_record_agrees(trace);
    EXPECT_TRUE(layers == before || layers == after) << trace << ": " << layers << " layers";
    const RunResult again = wickctl.run(kImport);
    EXPECT_EQ(again.status, 0) << trace << ": " << again.err;
    EXPECT_EQ(expect_record_agrees(trace + ", run again"), after) << trace;
  }
};

// Every layer written again with new content, killed at each step of the
// update.
TEST_F(ReimportKilled, TheRecordAndTheFilesAgreeAfterwards) {
  int round = 0;
  write_inputs(round);
  import_whole("the first import");
  write_inputs(++round);
  const std::vector<std::string> steps = steps_of_import();
  ASSERT_FALSE(steps.empty());
  for (const std::string& step : steps) {
    const std::string trace = "killed at " + step;
    write_inputs(++round);
    ASSERT_TRUE(import_killed_at(step, SIGKILL)) << trace;
    expect_whole_after_the_kill(trace, kLayers, kLayers);
  }
}

// Half the layers removed, or written back, killed at each step of the
// update, or interrupted there as by Ctrl-C (status 130): after the next
// command the working copy is wholly as before or wholly as after.
TEST_F(ReimportKilled, ARemovingReimportIsWholeOrNotAtAll) {
  struct Direction {
    const char* name;
    int before;
    int after;
  };
  const Direction directions[] = {{"removing half the layers", kLayers, kLayers / 2},
                                  {"writing them back", kLayers / 2, kLayers}};
  int round = 0;
  for (const Direction& direction : directions) {
    write_inputs(++round, direction.before);
    import_whole(direction.name);
    write_inputs(++round, direction.after);
    const std::vector<std::string> steps = steps_of_import();
    ASSERT_FALSE(steps.empty()) << direction.name;
    int signals = 0;
    for (const std::string& step : steps) {
      const int signal = ++signals % 2 == 0 ? SIGINT : SIGKILL;
      const std::string trace =
          std::string(direction.name) + (signal == SIGINT ? ", interrupted at " : ", killed at ") + step;
      write_inputs(++round, direction.before);
      const Result<int> imported = import_here({});
      ASSERT_TRUE(imported.ok()) << trace << ": the import before: " << imported.error().to_string();
      write_inputs(++round, direction.after);
      ASSERT_TRUE(import_killed_at(step, signal)) << trace;
      expect_whole_after_the_kill(trace, direction.before, direction.after);
    }
  }
}

}  // namespace
}  // namespace wick
