// The manual page the build writes from the program's own texts, as `man`
// shows it in a UTF-8 locale and in the C locale: every top-level command
// of `commands --json` has its section, with the usage line of each of its
// paths and each of its arguments as its help names and tells it; the
// exit statuses, the environment variables and the files are there; and
// groff warns of nothing.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "api/testing/run_wickctl.h"
#include "cli/cli_grammar.h"
#include "cli/environment_variables.h"
#include "cli/program_files.h"
#include "cli/registry.h"
#include "core/json.h"
#include "core/testing/build_tree.h"
#include "core/testing/variables.h"
#include "core/unicode.h"
#include "grammar/help_text.h"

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

// An argument's entry: its term and its text, as the reader sees them.
struct Entry {
  std::string term;
  std::string text;

  bool operator==(const Entry&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Entry& entry) {
  return out << "{" << entry.term << " | " << entry.text << "}";
}

// A line of the page's source as groff prints it: font changes dropped,
// escapes resolved.
std::string unroff(std::string_view line) {
  std::string out;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] != '\\' || i + 1 == line.size()) {
      out += line[i];
      continue;
    }
    const char next = line[++i];
    if (next == 'f' && i + 1 < line.size()) {
      ++i;  // \fB, \fI, \fR
    } else if (next == '-') {
      out += '-';
    } else if (next == 'e') {
      out += '\\';
    } else if (next == '[' && line.substr(i + 1, 1) == "u") {
      const std::size_t close = line.find(']', i);
      const std::string hex(line.substr(i + 2, close - i - 2));
      append_utf8(out, static_cast<char32_t>(std::stoul(hex, nullptr, 16)));
      i = close;
    } else if (next != '&') {
      out += '\\';
      out += next;
    }
  }
  return out;
}

// The entries of the page's source: those of OPTIONS, and those of each
// command by its usage line.
struct PageEntries {
  std::vector<Entry> options;
  std::map<std::string, std::vector<Entry>> by_usage;
};

PageEntries page_entries(const std::string& source) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < source.size();) {
    const std::size_t end = source.find('\n', at);
    lines.push_back(source.substr(at, end - at));
    at = end == std::string::npos ? source.size() : end + 1;
  }
  PageEntries page;
  std::string section;
  std::vector<Entry>* entries = nullptr;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.starts_with(".SH ")) {
      section = line.substr(4);
      entries = section == "OPTIONS" ? &page.options : nullptr;
    } else if (section == "COMMANDS" && line == ".PP" && i + 2 < lines.size() && lines[i + 2] == ".RS") {
      entries = &page.by_usage[unroff(lines[i + 1])];
      i += 2;
    } else if (line == ".RE") {
      entries = nullptr;
    } else if (line == ".TP" && entries != nullptr && i + 2 < lines.size()) {
      entries->push_back({unroff(lines[i + 1]), unroff(lines[i + 2])});
      i += 2;
    }
  }
  return page;
}

// A help row as the page tells it: a variable named without the value the
// environment gave it, and "..." for the one character groff's ASCII output
// has no glyph for.
Entry as_paged(const HelpRow& row) {
  std::string text = row.text;
  for (std::size_t at = text.find("[env: "); at != std::string::npos; at = text.find("[env: ", at + 1)) {
    const std::size_t value = text.find("=]", at);
    if (value != std::string::npos && text.find(']', at) == value + 1) text.erase(value, 1);
  }
  for (std::size_t at = text.find("\u2026"); at != std::string::npos; at = text.find("\u2026", at)) {
    text.replace(at, std::string("\u2026").size(), "...");
  }
  return {row.term, text};
}

// Each command's arguments on the page are its help's rows, term by term
// in the help's order: its own arguments, the options every command takes
// being listed once under OPTIONS, as the root's help lists them. The help
// is the program's in an environment without the variables it reads. Each
// term reads the same once formatted, in every locale.
TEST(ManualPage, EveryArgumentAsItsHelpNamesIt) {
  const std::string source = WickctlRunner::read_file(test_build_tree() / "wickctl.1");
  ASSERT_FALSE(source.empty()) << "the target wickctl_docs makes wickctl.1";
  const PageEntries page = page_entries(source);

  const CommandDef root = cli_command();
  const CommandView root_view{&root, root.name, {}, true};
  std::vector<Entry> options;
  for (const HelpRow& row : help_rows(root_view, no_variables)) options.push_back(as_paged(row));
  EXPECT_EQ(page.options, options);

  std::set<std::string> terms;
  for (const Entry& option : options) terms.insert(option.term);
  const auto walked = walk_command_tree("", root_view);
  ASSERT_FALSE(walked.empty());
  for (const auto& [path, view] : walked) {
    std::vector<Entry> expected;
    for (const HelpRow& row : help_rows(view, no_variables)) {
      // The options every command takes, and help, are under OPTIONS.
      if (row.arg != nullptr && !row.arg->global) expected.push_back(as_paged(row));
    }
    const auto found = page.by_usage.find(usage_line(view));
    if (found == page.by_usage.end()) {
      ADD_FAILURE() << path << ": no entry with the usage " << usage_line(view);
      continue;
    }
    const std::vector<Entry>& paged = found->second;
    EXPECT_EQ(paged.size(), expected.size()) << path;
    for (std::size_t i = 0; i < std::min(paged.size(), expected.size()); ++i) {
      EXPECT_EQ(paged[i].term, expected[i].term) << path << ", argument " << i + 1;
      EXPECT_EQ(paged[i].text, expected[i].text) << path << ", " << expected[i].term;
    }
    for (const Entry& entry : expected) terms.insert(entry.term);
  }

  for (const char* locale : kLocales) {
    SCOPED_TRACE(locale);
    const RunResult man = formatted_page(locale);
    ASSERT_EQ(man.status, 0) << man.out << man.err;
    // A term begins a line, alone on it or before its text.
    std::set<std::string> shown;
    for (std::size_t at = 0; at < man.out.size();) {
      std::size_t end = man.out.find('\n', at);
      if (end == std::string::npos) end = man.out.size();
      const std::string_view line = std::string_view(man.out).substr(at, end - at);
      const std::string_view text = line.substr(std::min(line.size(), line.find_first_not_of(' ')));
      for (const std::string& term : terms) {
        if (text.starts_with(term) && (text.size() == term.size() || text[term.size()] == ' ')) shown.insert(term);
      }
      at = end + 1;
    }
    EXPECT_EQ(shown, terms);
  }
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
