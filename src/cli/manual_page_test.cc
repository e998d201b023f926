// The manual page the build writes from the program's own texts, as `man`
// shows it: every top-level command of `commands --json` has its section,
// with the usage line of each of its paths, and the exit statuses are there.
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "api/testing/run_wickctl.h"
#include "core/json.h"
#include "core/testing/build_tree.h"

namespace wick {
namespace {

namespace fs = std::filesystem;

// The page as `man -l` formats it, 200 columns wide so that no usage line
// is folded.
RunResult formatted_page(const fs::path& page) {
  WickctlRunner man;
  man.set_program("/bin/sh");
  man.set_env("MANWIDTH", "200");
  man.set_env("LC_ALL", "C.UTF-8");
  return man.run({"-c", "man --warnings -l \"$0\" 2>&1", page.string()});
}

TEST(ManualPage, EveryCommandOfTheProgramIsThere) {
  const fs::path page = test_build_tree() / "docs/wickctl.1.gz";
  ASSERT_TRUE(fs::is_regular_file(page)) << page << " is made by the target wickctl_docs";
  const RunResult man = formatted_page(page);
  ASSERT_EQ(man.status, 0) << man.out << man.err;
  // Hyphens print as U+2010 where groff may break a line; none is broken at
  // this width, but keep the comparison to what the reader sees.
  const std::string& text = man.out;
  EXPECT_EQ(text.find("warning"), std::string::npos) << text;

  WickctlRunner wickctl;
  const RunResult listed = wickctl.run({"commands", "--json"});
  ASSERT_EQ(listed.status, 0) << listed.err;
  const std::optional<Json> document = parse_json(listed.out);
  ASSERT_TRUE(document);
  std::set<std::string> top;
  for (const Json& command : member_or_null(*document, "commands")) {
    const std::string name = string_or(member_or_null(command, "name"));
    top.insert(name.substr(0, name.find(' ')));
    const std::string usage = string_or(member_or_null(command, "usage"));
    EXPECT_NE(text.find(usage), std::string::npos) << "no usage line: " << usage;
  }
  ASSERT_GT(top.size(), 1u);
  for (const std::string& name : top) {
    EXPECT_NE(text.find("\n   " + name + "\n"), std::string::npos) << "no section for " << name;
  }
  for (const char* heading : {"\nNAME\n", "\nSYNOPSIS\n", "\nOPTIONS\n", "\nCOMMANDS\n", "\nEXIT STATUS\n"}) {
    EXPECT_NE(text.find(heading), std::string::npos) << heading;
  }
  // Every status of the README's table, each at the start of its entry.
  const std::string readme = WickctlRunner::read_file(fs::path(WICK_SOURCE_DIR) / "README.md");
  const std::size_t section = readme.find("\n## Exit statuses\n");
  const std::string table = readme.substr(section, readme.find("\n## ", section + 1) - section);
  std::vector<std::string> statuses;
  for (std::size_t at = table.find("\n| "); at != std::string::npos; at = table.find("\n| ", at + 1)) {
    const std::size_t end = table.find(" |", at + 3);
    const std::string cell = table.substr(at + 3, end - at - 3);
    if (!cell.empty() && cell.find_first_not_of("0123456789") == std::string::npos) statuses.push_back(cell);
  }
  ASSERT_GE(statuses.size(), 4u);
  for (const std::string& status : statuses) {
    const std::string entry = "\n       " + status + std::string(7 - status.size(), ' ');
    EXPECT_NE(text.find(entry), std::string::npos) << "no exit status " << status;
  }
}

}  // namespace
}  // namespace wick
