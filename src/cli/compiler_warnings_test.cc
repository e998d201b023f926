// The builds of the test run stop at a compiler warning: every compile of
// the build these tests belong to treats warnings as errors, none takes
// that back for some of them, and a file that warns, compiled as the
// program's own files are, fails.
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "api/testing/run_wickctl.h"
#include "core/json.h"
#include "core/testing/build_tree.h"
#include "core/testing/temp_dir.h"

namespace wick {
namespace {

namespace fs = std::filesystem;

struct Compile {
  fs::path directory;
  std::vector<std::string> arguments;

  // What it writes.
  std::string output() const {
    const auto at = std::find(arguments.begin(), arguments.end(), "-o");
    return at == arguments.end() || at + 1 == arguments.end() ? "" : *(at + 1);
  }
};

// The compiles of this build, as its compile_commands.json lists them.
std::vector<Compile> build_compiles() {
  const std::optional<Json> listed = parse_json(WickctlRunner::read_file(test_build_tree() / "compile_commands.json"));
  std::vector<Compile> compiles;
  if (!listed || !listed->is_array()) return compiles;
  for (const Json& entry : *listed) {
    Compile compile{string_or(member_or_null(entry, "directory")), {}};
    std::istringstream words(string_or(member_or_null(entry, "command")));
    for (std::string word; words >> word;) compile.arguments.push_back(word);
    compiles.push_back(std::move(compile));
  }
  return compiles;
}

bool takes_back(const std::string& argument) { return argument.starts_with("-Wno-error"); }

TEST(CompilerWarnings, EveryCompileOfTheBuildTreatsThemAsErrors) {
  const std::vector<Compile> compiles = build_compiles();
  ASSERT_FALSE(compiles.empty()) << test_build_tree() / "compile_commands.json";
  for (const Compile& compile : compiles) {
    const auto& args = compile.arguments;
    const auto werror = std::find(args.begin(), args.end(), "-Werror");
    EXPECT_NE(werror, args.end()) << compile.output();
    EXPECT_EQ(std::find_if(args.begin(), args.end(), takes_back), args.end()) << compile.output();
  }
}

// The compile of a file of the program's core library, its input, output
// and precompiled header left out, given a file that warns instead.
TEST(CompilerWarnings, AFileThatWarnsFailsToCompile) {
  const std::vector<Compile> compiles = build_compiles();
  const auto core = std::find_if(compiles.begin(), compiles.end(), [](const Compile& compile) {
    return compile.output().starts_with("src/core/CMakeFiles/wick_core.dir/");
  });
  ASSERT_NE(core, compiles.end()) << "no compile of the core library";
  TempDir scratch;
  const fs::path warns = scratch.path() / "warns.cc";
  write_test_file(warns, "int answer() {\n  int unused = 1;\n  return 42;\n}\n");
  std::string command;
  const std::vector<std::string>& args = core->arguments;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "-o" || args[i] == "-c" || args[i] == "-MT" || args[i] == "-MF") {
      ++i;
    } else if (args[i] == "-Xclang" && i + 1 < args.size() &&
               (args[i + 1] == "-include-pch" || args[i + 1] == "-include")) {
      i += 3;
    } else if (args[i] != "-MD") {
      command += "'" + args[i] + "' ";
    }
  }
  const fs::path output = scratch.path() / "output";
  command += "-fsyntax-only -x c++ '" + warns.string() + "' > '" + output.string() + "' 2>&1";
  const int status = std::system(("cd '" + core->directory.string() + "' && " + command).c_str());
  const std::string said = read_test_file(output);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0) << said;
  EXPECT_NE(said.find("error: unused variable 'unused' [-Werror,-Wunused-variable]"), std::string::npos) << said;
}

}  // namespace
}  // namespace wick
