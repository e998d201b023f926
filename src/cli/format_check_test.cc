// The format check of `./dev test` (cmake/check_format.sh) on a scratch copy
// of a few of the repository's files: it passes on them as they are, and
// names exactly the file where one line is laid out otherwise.
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "core/testing/temp_dir.h"

namespace wick {
namespace {

namespace fs = std::filesystem;

struct CheckRun {
  int status = -1;
  std::string output;
};

// A C++ file with a hand-laid table, a header and a C file of the
// repository, with its .clang-format, in a git repository of their own.
class ScratchTree {
 public:
  ScratchTree() {
    for (const char* file :
         {".clang-format", "src/plugin/wasm_fuel.cc", "src/promql/token.h", "cmake/sanitizer_start.c"}) {
      fs::create_directories((tree() / file).parent_path());
      fs::copy_file(fs::path(WICK_SOURCE_DIR) / file, tree() / file);
    }
    const std::string git = "git -C '" + tree().string() + "' ";
    added_ = std::system((git + "init -q && " + git + "add -A").c_str()) == 0;
  }

  bool ready() const { return added_; }
  fs::path tree() const { return scratch_.path() / "tree"; }

  // Replaces the first `from` in the copy of `file` with `to`.
  bool edit(const std::string& file, const std::string& from, const std::string& to) const {
    std::string text = read_test_file(tree() / file);
    const std::size_t at = text.find(from);
    if (at == std::string::npos) return false;
    write_test_file(tree() / file, text.replace(at, from.size(), to));
    return true;
  }

  CheckRun check() const {
    const fs::path output = scratch_.path() / "output";
    const fs::path script = fs::path(WICK_SOURCE_DIR) / "cmake/check_format.sh";
    const std::string command =
        "bash '" + script.string() + "' '" + tree().string() + "' > '" + output.string() + "' 2>&1";
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_test_file(output)};
  }

 private:
  TempDir scratch_;
  bool added_ = false;
};

TEST(FormatCheck, PassesOnTheFilesAsTheRepositoryHoldsThem) {
  const ScratchTree copy;
  ASSERT_TRUE(copy.ready());
  const CheckRun run = copy.check();
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output, "");
}

TEST(FormatCheck, NamesTheFileWithOneLineLaidOutOtherwise) {
  struct Case {
    const char* name;
    const char* file;
    const char* from;
    const char* to;
  };
  const Case cases[] = {
      {"a C++ file", "src/plugin/wasm_fuel.cc", "void put_charge(", "void  put_charge("},
      {"a header", "src/promql/token.h", "struct Token {", "struct Token\n{"},
      {"a C file", "cmake/sanitizer_start.c", "static int populate(", "static int\npopulate("},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ScratchTree copy;
    ASSERT_TRUE(copy.ready());
    ASSERT_TRUE(copy.edit(c.file, c.from, c.to));
    const CheckRun run = copy.check();
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output, std::string("check_format: not formatted as .clang-format says:\n  ") + c.file +
                              "\ncheck_format: format the lines you changed with ./dev format [COMMIT]\n");
  }
}

TEST(FormatCheck, LeavesHandLaidTablesAndUntrackedFilesAlone) {
  const ScratchTree copy;
  ASSERT_TRUE(copy.ready());
  // Inside `clang-format off` and `on`: the opcode table's groups.
  ASSERT_TRUE(copy.edit("src/plugin/wasm_fuel.cc", "case 0x11: case 0x13:", "case 0x11:   case 0x13:"));
  // A build directory in the tree holds generated sources git does not track.
  fs::create_directories(copy.tree() / "build");
  write_test_file(copy.tree() / "build/generated.cc", "int   f( ) {return 1;}\n");
  const CheckRun run = copy.check();
  EXPECT_EQ(run.status, 0) << run.output;
}

}  // namespace
}  // namespace wick
