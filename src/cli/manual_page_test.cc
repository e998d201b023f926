// The manual page the build writes from the program's own texts, as `man`
// shows it in a UTF-8 locale and in the C locale: every top-level command
// of `commands --json` has its section, with the usage line of each of its
// paths; the exit statuses, the environment variables and the files are
// there; and groff warns of nothing.
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "api/testing/run_wickctl.h"
#include "cli/environment_variables.h"
#include "cli/program_files.h"
#include "core/json.h"
#include "core/testing/build_tree.h"

namespace wick {
namespace {

namespace fs = std::filesystem;

const char* const kLocales[] = {"C.UTF-8", "C"};

// The page as `man -l` formats it in `locale`, 200 columns wide so that no
// usage line is folded, with groff's warnings.
RunResult formatted_page(const char* locale) {
  const fs::path page = test_build_tree() / "docs/wickctl.1.gz";
  EXPECT_TRUE(fs::is_regular_file(page)) << page << " is made by the target wickctl_docs";
  WickctlRunner man;
  man.set_program("/bin/sh");
  man.set_env("MANWIDTH", "200");
  man.set_env("LANG", locale);
  man.set_env("LC_ALL", locale);
  return man.run({"-c", "man --warnings -l \"$0\" 2>&1", page.string()});
}

// Whether `section` has an entry for `term`: the term indented at the start
// of a line, alone on it or, when short, before its text.
bool has_entry(const std::string& section, std::string_view term) {
  const std::string start = "\n       " + std::string(term);
  return section.find(start + "\n") != std::string::npos || section.find(start + " ") != std::string::npos;
}

// The text of the section under `heading`, up to the next one.
std::string section_of(const std::string& text, const std::string& heading) {
  const std::size_t start = text.find("\n" + heading + "\n");
  if (start == std::string::npos) return "";
  std::size_t end = start + heading.size() + 2;
  while (end < text.size() && (text[end] == ' ' || text[end] == '\n')) {
    end = text.find('\n', end);
    if (end == std::string::npos) return text.substr(start);
    ++end;
  }
  return text.substr(start, end - start);
}

TEST(ManualPage, EveryCommandOfTheProgramIsThere) {
  WickctlRunner wickctl;
  const RunResult listed = wickctl.run({"commands", "--json"});
  ASSERT_EQ(listed.status, 0) << listed.err;
  const std::optional<Json> document = parse_json(listed.out);
  ASSERT_TRUE(document);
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

  for (const char* locale : kLocales) {
    SCOPED_TRACE(locale);
    const RunResult man = formatted_page(locale);
    ASSERT_EQ(man.status, 0) << man.out << man.err;
    // Hyphens print as U+2010 where groff may break a line; none is broken at
    // this width, but keep the comparison to what the reader sees.
    const std::string& text = man.out;
    EXPECT_EQ(text.find("warning"), std::string::npos) << text;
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
    for (const char* heading : {"\nNAME\n", "\nSYNOPSIS\n", "\nOPTIONS\n", "\nCOMMANDS\n", "\nEXIT STATUS\n",
                                "\nENVIRONMENT\n", "\nFILES\n"}) {
      EXPECT_NE(text.find(heading), std::string::npos) << heading;
    }
    for (const std::string& status : statuses) {
      const std::string entry = "\n       " + status + std::string(7 - status.size(), ' ');
      EXPECT_NE(text.find(entry), std::string::npos) << "no exit status " << status;
    }
  }
}

// What an operator looks up beyond the commands: each variable and file of
// the program's tables as an entry of its section, the variables also on
// the options they set, and the "..." of a repeatable value, which groff
// drops in the C locale when it is written as one character.
TEST(ManualPage, EnvironmentAndFilesInEveryLocale) {
  for (const char* locale : kLocales) {
    SCOPED_TRACE(locale);
    const RunResult man = formatted_page(locale);
    ASSERT_EQ(man.status, 0) << man.out << man.err;
    const std::string& text = man.out;
    EXPECT_EQ(text.find("warning"), std::string::npos) << text;
    const std::string environment = section_of(text, "ENVIRONMENT");
    for (const EnvironmentVariable& variable : kEnvironmentVariables) {
      EXPECT_TRUE(has_entry(environment, variable.name)) << variable.name << " in\n" << environment;
    }
    const std::string files = section_of(text, "FILES");
    for (const ProgramFile& file : kProgramFiles) {
      EXPECT_TRUE(has_entry(files, file.path)) << file.path << " in\n" << files;
    }
    for (const char* note : {"[env: WICKCTL_CONTEXT]", "[env: WICKCTL_AGENT_URL]",
                             "[env: GLIMMERWICK_ENROLLMENT_TOKEN]", "Enrollment token (wke_...)", "KEY=VALUE..."}) {
      EXPECT_NE(text.find(note), std::string::npos) << note;
    }
  }
}

}  // namespace
}  // namespace wick
