// The developer script against the README: every variable `./dev` reads
// from the environment is documented under "## Build and run".
#include <regex>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "api/testing/run_wickctl.h"

namespace wick {
namespace {

namespace fs = std::filesystem;

TEST(DevScript, EveryVariableItReadsIsInTheReadme) {
  const std::string script = WickctlRunner::read_file(fs::path(WICK_SOURCE_DIR) / "dev");
  ASSERT_FALSE(script.empty());
  // Upper-case names, as environment variables are (not dpkg-query's
  // ${Status}): the ones the script uses, less the ones it sets itself.
  const std::regex used(R"(\$\{?([A-Z][A-Z0-9_]*)(?![A-Za-z0-9_]))");
  const std::regex set(R"((?:^|[\s;(])(?:export\s+)?([A-Z][A-Z0-9_]*)=)");
  std::set<std::string> read;
  for (std::sregex_iterator m(script.begin(), script.end(), used), end; m != end; ++m) read.insert((*m)[1]);
  for (std::sregex_iterator m(script.begin(), script.end(), set), end; m != end; ++m) read.erase((*m)[1]);
  // Bash's own.
  for (const char* own : {"BASH_SOURCE", "BASHPID", "SECONDS"}) read.erase(own);
  ASSERT_TRUE(read.contains("JOBS")) << "the scan finds no variable";

  const std::string readme = WickctlRunner::read_file(fs::path(WICK_SOURCE_DIR) / "README.md");
  const std::size_t start = readme.find("\n## Build and run\n");
  ASSERT_NE(start, std::string::npos);
  const std::string section = readme.substr(start, readme.find("\n## ", start + 1) - start);
  for (const std::string& name : read) {
    EXPECT_NE(section.find("`" + name + "`"), std::string::npos) << name << " is read by ./dev but not in the README";
  }
}

}  // namespace
}  // namespace wick
