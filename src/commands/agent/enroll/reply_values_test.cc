// Environment texts against the shells that source them: a shell reads on
// past every line the check accepts, and gives a variable that is no
// shell's own the value a service manager reads (a bare value as it
// stands, a quoted one without its quotes), on lines generated while the
// test runs.
#include "commands/agent/enroll/reply_values.h"

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <future>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/testing/temp_dir.h"

namespace wick {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The output of `command`.
std::string command_output(const std::string& command) {
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return "";
  std::string output;
  char buffer[4096];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  pclose(pipe);
  return output;
}

struct GeneratedLine {
  std::string name;
  std::string line;
  std::string service_manager_value;
};

// Values mostly from a shell word's alphabet (a blank or ';' now and then), with '~' and ':' often, so
// that a tilde at the start or after a colon comes up; some in quotes.
GeneratedLine generate_line(std::mt19937& random, std::size_t number) {
  static constexpr std::string_view kWordChars = "~~~:::aZ09_-./=+@!#%*?[]{},^ ;";
  static constexpr std::string_view kQuotedChars = "~~:: aZ09_-./=+@!#%*?[]{},^;&|<>()'\"$`\\";
  const auto pick = [&](std::string_view from) {
    return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(random)];
  };
  const std::size_t length = std::uniform_int_distribution<std::size_t>(0, 8)(random);
  const int form = std::uniform_int_distribution<int>(0, 3)(random);
  std::string value;
  const char quote = form == 2 ? '\'' : '"';
  for (std::size_t i = 0; i < length; ++i) {
    char c = pick(form < 2 ? kWordChars : kQuotedChars);
    // A quote's own character, or a character double quotes would act on,
    // would only be refused: replaced, so that more lines are accepted.
    if (form >= 2 && (c == quote || (quote == '"' && (c == '$' || c == '`' || c == '\\')))) c = '~';
    value += c;
  }
  const std::string name = "V" + std::to_string(number);
  // Blanks after a bare value end it.
  if (form < 2) return {name, name + "=" + value, value.substr(0, value.find_last_not_of(' ') + 1)};
  return {name, name + "=" + quote + value + quote, value};
}

// The shells that source environment files: bash, bash as /bin/sh (which
// stops at a read-only variable), and dash.
const std::vector<std::string> kShells = {"/bin/dash", "/bin/bash", "/bin/bash --posix"};

// What `shell` (a program and its options) prints for each variable after
// sourcing the lines, one line each; nullopt when the shell is not there.
std::optional<std::vector<std::string>> shell_values(const std::string& shell, const std::filesystem::path& dir,
                                                     const std::vector<GeneratedLine>& lines) {
  if (!std::filesystem::exists(shell.substr(0, shell.find(' ')))) return std::nullopt;
  std::string script;
  for (const GeneratedLine& l : lines) script += l.line + "\n";
  script += "printf '%s\\n'";
  for (const GeneratedLine& l : lines) script += " \"$" + l.name + "\"";
  script += "\n";
  write_test_file(dir / "env.sh", script);
  const std::string command =
      "env -i HOME=/home/wickctl-test PATH=/usr/bin:/bin " + shell + " '" + (dir / "env.sh").string() + "' 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return std::nullopt;
  std::string output;
  char buffer[4096];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  const int status = pclose(pipe);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << shell << ": " << output;
  std::vector<std::string> values;
  std::size_t start = 0;
  for (std::size_t lf = output.find('\n'); lf != std::string::npos; lf = output.find('\n', start)) {
    values.push_back(output.substr(start, lf - start));
    start = lf + 1;
  }
  return values;
}

// Each shell at hand, given the accepted lines, reads from each the value a
// service manager reads.
void expect_shells_read_as_the_service_manager(const std::vector<GeneratedLine>& accepted) {
  TempDir dir;
  for (const std::string& shell : kShells) {
    const std::optional<std::vector<std::string>> values = shell_values(shell, dir.path(), accepted);
    if (!values) continue;
    ASSERT_EQ(values->size(), accepted.size()) << shell;
    for (std::size_t i = 0; i < accepted.size(); ++i) {
      EXPECT_EQ((*values)[i], accepted[i].service_manager_value) << shell << " read " << accepted[i].line;
    }
  }
}

// systemd's reader of environment files, where the machine has it: the
// user environment generator reads environment.d files with the parser
// of EnvironmentFile=, and prints each variable, in double quotes where it
// needs them. Unlike EnvironmentFile= it then puts variables in place of
// "$NAME" and drops a variable set empty.
constexpr std::string_view kSystemdEnvironmentReader =
    "/usr/lib/systemd/user-environment-generators/30-systemd-environment-d-generator";

// A value as the generator prints it, its double quotes taken off and the
// escapes within them read ("\\t" is a tab).
std::string unquoted_output(std::string_view value) {
  if (value.size() < 2 || value.front() != '"' || value.back() != '"') return std::string(value);
  std::string text;
  for (std::size_t i = 1; i + 1 < value.size(); ++i) {
    if (value[i] == '\\' && i + 2 < value.size()) {
      ++i;
      text += value[i] == 't' ? '\t' : value[i] == 'n' ? '\n' : value[i];
      continue;
    }
    text += value[i];
  }
  return text;
}

// What systemd's reader gives each variable of the lines, each read on its
// own; nullopt when the machine has no systemd.
std::optional<std::map<std::string, std::string>> systemd_values(const std::filesystem::path& dir,
                                                                 const std::vector<GeneratedLine>& lines) {
  if (!std::filesystem::exists(kSystemdEnvironmentReader)) return std::nullopt;
  std::filesystem::create_directories(dir / "config/environment.d");
  // A file for each line: a quote one line leaves open would run on into
  // the next.
  for (std::size_t i = 0; i < lines.size(); ++i) {
    write_test_file(dir / "config/environment.d" / ("50-line" + std::to_string(i) + ".conf"), lines[i].line + "\n");
  }
  const std::string output =
      command_output("env -i HOME=/home/wickctl-test XDG_CONFIG_HOME='" + (dir / "config").string() + "' " +
                     std::string(kSystemdEnvironmentReader) + " 2>/dev/null");
  std::map<std::string, std::string> values;
  std::istringstream in(output);
  for (std::string line; std::getline(in, line);) {
    const std::size_t equals = line.find('=');
    if (equals != std::string::npos) values[line.substr(0, equals)] = unquoted_output(line.substr(equals + 1));
  }
  return values;
}

TEST(CheckReplyEnvironment, AcceptedLinesGiveShellsTheServiceManagersValue) {
  std::mt19937 random(20260516);
  std::vector<GeneratedLine> accepted;
  std::size_t refused = 0;
  for (std::size_t i = 0; i < 3000; ++i) {
    GeneratedLine generated = generate_line(random, accepted.size());
    if (check_reply_environment("env", generated.line + "\n")) {
      accepted.push_back(std::move(generated));
    } else {
      ++refused;
    }
  }
  // The generator reaches both sides of the check.
  ASSERT_GT(refused, 0u);
  ASSERT_GT(accepted.size(), 0u);
  expect_shells_read_as_the_service_manager(accepted);
  TempDir dir;
  const auto systemd = systemd_values(dir.path(), accepted);
  if (!systemd) return;
  std::size_t compared = 0;
  for (const GeneratedLine& l : accepted) {
    // What the generator does that EnvironmentFile= does not.
    if (l.service_manager_value.empty() || l.line.find('$') != std::string::npos) continue;
    ++compared;
    const auto found = systemd->find(l.name);
    EXPECT_TRUE(found != systemd->end() && found->second == l.service_manager_value)
        << "systemd read " << l.line << " as " << (found == systemd->end() ? "nothing" : found->second);
  }
  EXPECT_GT(compared, 0u);
}

// Every variable bash documents (but the LC_* ones, which only warn about
// an unknown locale), and some of no shell's.
constexpr std::string_view kShellNames[] = {"_",
                                            "BASH",
                                            "BASHOPTS",
                                            "BASHPID",
                                            "BASH_ALIASES",
                                            "BASH_ARGC",
                                            "BASH_ARGV",
                                            "BASH_ARGV0",
                                            "BASH_CMDS",
                                            "BASH_COMMAND",
                                            "BASH_COMPAT",
                                            "BASH_ENV",
                                            "BASH_EXECUTION_STRING",
                                            "BASH_LINENO",
                                            "BASH_LOADABLES_PATH",
                                            "BASH_REMATCH",
                                            "BASH_SOURCE",
                                            "BASH_SUBSHELL",
                                            "BASH_VERSINFO",
                                            "BASH_VERSION",
                                            "BASH_XTRACEFD",
                                            "CDPATH",
                                            "CHILD_MAX",
                                            "COLUMNS",
                                            "COMP_CWORD",
                                            "COMP_KEY",
                                            "COMP_LINE",
                                            "COMP_POINT",
                                            "COMP_TYPE",
                                            "COMP_WORDBREAKS",
                                            "COMP_WORDS",
                                            "COMPREPLY",
                                            "COPROC",
                                            "DIRSTACK",
                                            "EMACS",
                                            "ENV",
                                            "EPOCHREALTIME",
                                            "EPOCHSECONDS",
                                            "EUID",
                                            "EXECIGNORE",
                                            "FCEDIT",
                                            "FIGNORE",
                                            "FUNCNAME",
                                            "FUNCNEST",
                                            "GLOBIGNORE",
                                            "GROUPS",
                                            "histchars",
                                            "HISTCMD",
                                            "HISTCONTROL",
                                            "HISTFILE",
                                            "HISTFILESIZE",
                                            "HISTIGNORE",
                                            "HISTSIZE",
                                            "HISTTIMEFORMAT",
                                            "HOME",
                                            "HOSTFILE",
                                            "HOSTNAME",
                                            "HOSTTYPE",
                                            "IFS",
                                            "IGNOREEOF",
                                            "INPUTRC",
                                            "INSIDE_EMACS",
                                            "LANG",
                                            "LINENO",
                                            "LINES",
                                            "MACHTYPE",
                                            "MAIL",
                                            "MAILCHECK",
                                            "MAILPATH",
                                            "MAPFILE",
                                            "OLDPWD",
                                            "OPTARG",
                                            "OPTERR",
                                            "OPTIND",
                                            "OSTYPE",
                                            "PATH",
                                            "PIPESTATUS",
                                            "POSIXLY_CORRECT",
                                            "PPID",
                                            "PROMPT_COMMAND",
                                            "PROMPT_DIRTRIM",
                                            "PS0",
                                            "PS1",
                                            "PS2",
                                            "PS3",
                                            "PS4",
                                            "PWD",
                                            "RANDOM",
                                            "READLINE_ARGUMENT",
                                            "READLINE_LINE",
                                            "READLINE_MARK",
                                            "READLINE_POINT",
                                            "REPLY",
                                            "SECONDS",
                                            "SHELL",
                                            "SHELLOPTS",
                                            "SHLVL",
                                            "SRANDOM",
                                            "TIMEFORMAT",
                                            "TMOUT",
                                            "TMPDIR",
                                            "UID",
                                            "TELEGRAF_CONTROLLER_TOKEN",
                                            "GLIMMERWICK_CONFIG_URL",
                                            "A",
                                            "_X",
                                            "BASHFUL"};

// A line sourced on its own, after a line "CANARY=kept" and before a line
// "AFTER=read".
struct SourcedCase {
  std::string line;
  // Its place among the cases, which names its file and the marker file a
  // command it runs would make.
  std::size_t number;
  // The variable it sets, whose value the shell prints after it.
  std::string name;
};

// The shells again, each tracing its commands as `sh -x` of an init script
// does: before each command it expands PS4, which a case may have set.
std::vector<std::string> shells_plain_and_tracing() {
  std::vector<std::string> shells = kShells;
  for (const std::string& shell : kShells) shells.push_back(shell + " -x");
  return shells;
}

// What brings `shell` back to the mode it started in, should a case have
// set POSIXLY_CORRECT, which turns plain bash into bash --posix (and
// unsetting it turns bash --posix back), or PS4, which a tracing shell
// expands before every later case too.
std::string mode_reset(const std::string& shell) {
  const std::string prompt = shell.ends_with(" -x") ? "PS4='+ '; " : "";
  if (shell.starts_with("/bin/bash --posix")) return prompt + "set -o posix; ";
  if (shell.starts_with("/bin/bash")) return prompt + "set +o posix; ";
  return prompt;
}

// What a driver printed after a case: its position, whether the shell
// read on untouched, and the value it gave the case's variable.
struct DriverLine {
  std::size_t index;
  bool untouched;
  std::string value;
};

// Runs `shell` on a driver that sources each case in turn, in a subshell
// of its own when `isolated`; gives what it printed after each case.
std::vector<DriverLine> run_driver(const std::string& shell, const std::filesystem::path& dir,
                                   const std::vector<SourcedCase>& cases, std::size_t from, bool isolated) {
  std::string driver = "driver" + std::to_string(from) + (isolated ? "i" : "") + shell;
  std::replace_if(
      driver.begin(), driver.end(), [](char c) { return c == '/' || c == ' '; }, '_');
  std::string script;
  for (std::size_t i = from; i < cases.size(); ++i) {
    std::string one = mode_reset(shell) + "CANARY=kept; AFTER=; . ./case" + std::to_string(cases[i].number) +
                      "; printf '%s/%s/%s/%s\\n' " + std::to_string(i) + " \"$AFTER\" \"$CANARY\" \"${" +
                      cases[i].name + "}\"";
    script += isolated ? "( " + one + " )\n" : one + "\n";
  }
  write_test_file(dir / driver, script);
  std::istringstream lines(command_output("cd '" + dir.string() +
                                          "' && env -i HOME=/home/wickctl-test PATH=/usr/bin:/bin " + shell + " " +
                                          driver + " 2>/dev/null"));
  std::vector<DriverLine> printed;
  std::string line;
  constexpr std::string_view kUntouched = "/read/kept/";
  while (std::getline(lines, line)) {
    // A trace sent to standard output (BASH_XTRACEFD=1) is no case's line.
    const std::size_t slash = line.find('/');
    if (slash == 0 || slash == std::string::npos ||
        !std::all_of(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(slash), is_digit)) {
      continue;
    }
    const bool untouched = line.compare(slash, kUntouched.size(), kUntouched) == 0;
    printed.push_back({std::stoul(line.substr(0, slash)), untouched,
                       untouched ? line.substr(slash + kUntouched.size()) : std::string()});
  }
  return printed;
}

// The numbers of the cases after which `shell` read on to the next line
// with CANARY still "kept", each with the value it gave the case's
// variable. A process for each case, or a subshell, would take minutes on
// a busy machine: one process sources the cases in turn, and where it
// stops at one, the next goes on after it. What one case leaves in the
// shell may change another (BASH_XTRACEFD set by one and emptied by the
// next closes standard output), so each case that did not read on
// untouched is tried again in a subshell of its own.
std::map<std::size_t, std::string> cases_read_on(const std::string& shell, const std::filesystem::path& dir,
                                                 const std::vector<SourcedCase>& cases) {
  std::map<std::size_t, std::string> read_on;
  std::vector<SourcedCase> again;
  std::size_t from = 0;
  while (from < cases.size()) {
    std::size_t next = from;
    for (const DriverLine& p : run_driver(shell, dir, cases, from, false)) {
      for (; next < p.index; ++next) again.push_back(cases[next]);
      if (p.untouched) {
        read_on[cases[p.index].number] = p.value;
      } else {
        again.push_back(cases[p.index]);
      }
      next = p.index + 1;
    }
    // The shell stopped at the case after the last it printed.
    if (next < cases.size()) again.push_back(cases[next]);
    from = next + 1;
  }
  for (const DriverLine& p : run_driver(shell, dir, again, 0, true)) {
    if (p.untouched) read_on[again[p.index].number] = p.value;
  }
  return read_on;
}

// For each shell at hand, the cases after which it read on untouched, with
// the value each gave; the shells run side by side.
std::map<std::string, std::map<std::size_t, std::string>> shells_reading_on(const std::filesystem::path& dir,
                                                                            const std::vector<SourcedCase>& cases) {
  for (const SourcedCase& c : cases) {
    write_test_file(dir / ("case" + std::to_string(c.number)), "CANARY=kept\n" + c.line + "\nAFTER=read\n");
  }
  std::map<std::string, std::future<std::map<std::size_t, std::string>>> runs;
  for (const std::string& shell : shells_plain_and_tracing()) {
    if (!std::filesystem::exists(shell.substr(0, shell.find(' ')))) continue;
    runs.emplace(shell, std::async(std::launch::async, [&, shell] { return cases_read_on(shell, dir, cases); }));
  }
  std::map<std::string, std::map<std::size_t, std::string>> read_on;
  for (auto& [shell, run] : runs) read_on[shell] = run.get();
  return read_on;
}

// The values every name is tried with: a number, a word, text arithmetic
// stops at, empty, a name arithmetic assigns, a subscript whose command
// leaves a marker file, and what a shell expanding the value would run or
// assign from (a command, written also as bash's prompt escapes, octal
// ones for '$' and '`', an arithmetic assignment) or leave as it is (a
// prompt escape that prints, "\\" before octal digits). Names a shell
// reads as numbers get more.
std::vector<std::string> values_for(std::string_view name, std::size_t first_number) {
  const auto marker = [&](std::size_t index) { return ": >ran" + std::to_string(first_number + index); };
  std::vector<std::string> values = {"1",
                                     "w7",
                                     "1x",
                                     "''",
                                     "CANARY=5",
                                     "'x[$(" + marker(5) + ")]'",
                                     "'`" + marker(6) + "`'",
                                     "'\\044(" + marker(7) + ")'",
                                     "'$((CANARY=5))'",
                                     "'\\w $ '",
                                     "'+\\t '",
                                     "'\\\\044(" + marker(11) + ")'",
                                     "'\\140" + marker(12) + "\\140'"};
  if (std::ranges::find(kIntegerShellVariables, name) != kIntegerShellVariables.end()) {
    for (const char* more :
         {"0", "01", "08", "-1", "+1", "2147483647", "2147483648", "9223372036854775807", "9223372036854775808",
          "-9223372036854775807", "-9223372036854775808", "99999999999999999999", "' 1'", "'1 '", "\"-0\"", "'-1'"}) {
      values.emplace_back(more);
    }
  }
  return values;
}

// `value` without the quotes around it, if any.
std::string_view without_quotes(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '\'' || value.front() == '"') && value.back() == value.front()) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

// A whole number without leading zeros, as bash keeps it: a '-' before it
// (not "-0") and up to 9223372036854775807 either way, or for OPTIND, which
// dash reads too, no '-' and up to 2147483647.
bool is_kept_integer(std::string_view name, std::string_view value) {
  const bool optind = name == "OPTIND";
  const bool negative = !optind && value.starts_with('-');
  if (negative) value.remove_prefix(1);
  if (value.empty() || !std::ranges::all_of(value, is_digit)) return false;
  if (value.size() > 1 && value.front() == '0') return false;
  if (negative && value == "0") return false;
  const std::string_view largest = optind ? "2147483647" : "9223372036854775807";
  return value.size() < largest.size() || (value.size() == largest.size() && value <= largest);
}

// Whether bash, printing a trace's prompt, may run or assign something
// from it: a '$' or '`', or an octal escape, which bash turns into the
// character it spells unquoted ("\044" is a '$'); the other escapes take
// their character with them.
bool prompt_may_expand(std::string_view prompt) {
  for (std::size_t i = 0; i < prompt.size(); ++i) {
    if (prompt[i] == '$' || prompt[i] == '`') return true;
    if (prompt[i] == '\\' && i + 1 < prompt.size()) {
      if (prompt[i + 1] >= '0' && prompt[i + 1] <= '7') return true;
      ++i;
    }
  }
  return false;
}

// A line is refused exactly when a shell that sources the file, tracing
// its commands or not, stops at it, or it sets another variable or runs a
// command there or while it reads on, whatever the variable it sets: every
// other line is written, though a shell may keep the variable for itself
// (SECONDS, SHLVL, ...). Two exceptions, named: bash evaluates what is
// given to its integer variables as arithmetic, so only whole numbers it
// keeps as they are (is_kept_integer) are written there, even where it
// would read others alike or wraps them past 64 bits; and a trace's prompt
// is refused whenever bash may expand something of it, even where the
// expansion changes nothing ('$ ').
TEST(CheckReplyEnvironment, RefusedExactlyWhenAShellStopsOrDoesMore) {
  std::vector<SourcedCase> cases;
  for (std::string_view name : kShellNames) {
    for (const std::string& value : values_for(name, cases.size())) {
      cases.push_back({std::string(name) + "=" + value, cases.size(), std::string(name)});
    }
  }
  TempDir dir;
  const auto read_on = shells_reading_on(dir.path(), cases);
  if (read_on.empty()) GTEST_SKIP() << "no shell at hand";
  std::size_t refused = 0;
  for (const SourcedCase& c : cases) {
    const bool accepted = check_reply_environment("env", c.line + "\n").ok();
    std::string shells_stopping;
    for (const auto& [shell, numbers] : read_on) {
      if (!numbers.contains(c.number)) shells_stopping += " " + shell;
    }
    const bool ran = std::filesystem::exists(dir.path() / ("ran" + std::to_string(c.number)));
    const std::string_view name(c.line.data(), c.line.find('='));
    const std::string_view value = std::string_view(c.line).substr(name.size() + 1);
    const bool integer = std::ranges::find(kIntegerShellVariables, name) != kIntegerShellVariables.end();
    const bool kept_integer = is_kept_integer(name, without_quotes(value));
    const bool expanded_prompt = name == "PS4" && prompt_may_expand(without_quotes(value));
    const bool expected = shells_stopping.empty() && !ran && (!integer || kept_integer) && !expanded_prompt;
    EXPECT_EQ(accepted, expected) << c.line << ":"
                                  << (shells_stopping.empty() ? " every shell reads on"
                                                              : " stops or sets more in" + shells_stopping)
                                  << (ran ? ", runs a command" : "");
    refused += accepted ? 0 : 1;
  }
  // Both sides of the rule are reached.
  EXPECT_GT(refused, 0u);
  EXPECT_LT(refused, cases.size());
}

// Lines drawn from the forms in which a shell and a service manager may
// part: a value bare, in single or in double quotes, with backslashes
// before every kind of character, tabs and blanks inside, after and before
// it, quotes and '`' where they do not belong, '~' and ':'. No '$': the
// systemd reader at hand expands it, which EnvironmentFile= does not.
std::vector<SourcedCase> generated_cases(std::size_t count) {
  static constexpr std::string_view kBareChars = "aZ0_-./=+@:~#,%^{}\\\\\\\t \"'`";
  static constexpr std::string_view kQuotedChars = "aZ0 \t:~#;&|\\\\\\\"'`";
  std::mt19937 random(20261218);
  const auto pick = [&](std::string_view from) {
    return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(random)];
  };
  const auto one_in = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random) == 0; };
  std::vector<SourcedCase> cases;
  for (std::size_t i = 0; i < count; ++i) {
    const std::string name = "W" + std::to_string(i);
    std::string line = one_in(12) ? std::string(1, pick(" \t")) : "";
    line += name + "=";
    const int form = std::uniform_int_distribution<int>(0, 2)(random);
    const std::size_t length = std::uniform_int_distribution<std::size_t>(0, 6)(random);
    if (form > 0) line += form == 1 ? '\'' : '"';
    for (std::size_t j = 0; j < length; ++j) line += pick(form == 0 ? kBareChars : kQuotedChars);
    if (form > 0) line += form == 1 ? '\'' : '"';
    if (one_in(6)) line += pick(" \t");
    cases.push_back({line, i, name});
  }
  return cases;
}

// Whether `line` holds, in double quotes, a '\' before a character it
// escapes there ('"', '\', '$', '`'): every shell and systemd take the
// backslash off, and the check refuses it, so that the text between the
// quotes is the value for a reader that takes no escapes too.
bool escapes_in_double_quotes(std::string_view line) {
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos || line.substr(equals + 1).find('"') != 0) return false;
  for (std::size_t i = equals + 2; i + 1 < line.size(); ++i) {
    if (line[i] != '\\') continue;
    if (std::string_view("\"\\$`").find(line[i + 1]) != std::string_view::npos) return true;
    ++i;
  }
  return false;
}

// Whether the value of `line` is a quoted piece with more after it than
// blanks ('a'b, "a"'b').
bool joined_after_quotes(std::string_view line) {
  std::string_view value = line.substr(line.find('=') + 1);
  while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
  if (value.empty() || (value.front() != '\'' && value.front() != '"')) return false;
  for (std::size_t i = 1; i < value.size(); ++i) {
    if (value.front() == '"' && value[i] == '\\') {
      ++i;
    } else if (value[i] == value.front()) {
      return i + 1 < value.size();
    }
  }
  return false;
}

// Whether the value of `line`, bare, has a '~' where a shell expands one:
// at its start, or after a ':' no backslash escapes.
bool tilde_a_shell_expands(std::string_view line) {
  const std::string_view value = line.substr(line.find('=') + 1);
  if (value.starts_with('~')) return true;
  if (value.starts_with('\'') || value.starts_with('"')) return false;
  for (std::size_t colon = value.find(":~"); colon != std::string_view::npos; colon = value.find(":~", colon + 1)) {
    if (colon == 0 || value[colon - 1] != '\\') return true;
  }
  return false;
}

// A generated line is written exactly when dash, bash and bash as /bin/sh,
// each plain and tracing, read on past it untouched, each giving its
// variable the value systemd's reader of environment files gives it (what
// the check gives as the value, env_text_value, too). Exceptions, named: a
// line that begins with a blank, which a reader looking for "NAME=" at the
// start of a line (the installer dropping an earlier
// GLIMMERWICK_CONFIG_URL, `--reuse`, grep) would miss; a backslash escaping
// a character in double quotes (escapes_in_double_quotes); a value joined
// from a quoted piece and more (joined_after_quotes), which the check
// does not read; and a '~' where a shell expands one, even where it names
// no user and stays as it is ("~Z").
TEST(CheckReplyEnvironment, GeneratedLinesAreWrittenExactlyWhenEveryReaderReadsThemAlike) {
  if (!std::filesystem::exists(kSystemdEnvironmentReader)) GTEST_SKIP() << "no systemd reader at hand";
  const std::vector<SourcedCase> cases = generated_cases(1500);
  TempDir dir;
  const auto read_on = shells_reading_on(dir.path(), cases);
  if (read_on.size() < 6) GTEST_SKIP() << "dash or bash not at hand";
  std::vector<GeneratedLine> lines;
  for (const SourcedCase& c : cases) lines.push_back({c.name, c.line, ""});
  const std::optional<std::map<std::string, std::string>> systemd = systemd_values(dir.path(), lines);
  ASSERT_TRUE(systemd);
  std::size_t alike_count = 0;
  std::size_t written = 0;
  for (const SourcedCase& c : cases) {
    const auto found = systemd->find(c.name);
    // The reader drops a variable set empty.
    const std::string service_manager = found == systemd->end() ? "" : found->second;
    std::string differs;
    for (const auto& [shell, values] : read_on) {
      const auto value = values.find(c.number);
      if (value == values.end()) {
        differs += "; " + shell + " stops or does more";
      } else if (value->second != service_manager) {
        differs += "; " + shell + " reads \"" + value->second + "\"";
      }
    }
    const bool alike = differs.empty();
    alike_count += alike ? 1 : 0;
    const bool expected = alike && c.line.front() != ' ' && c.line.front() != '\t' &&
                          !escapes_in_double_quotes(c.line) && !joined_after_quotes(c.line) &&
                          !tilde_a_shell_expands(c.line);
    const Result<std::string> checked = check_reply_environment("env", c.line + "\n");
    written += checked ? 1 : 0;
    EXPECT_EQ(checked.ok(), expected) << "[" << c.line << "] systemd reads \"" << service_manager << "\"" << differs
                                      << (checked ? "" : "; refused: " + checked.error().to_string());
    if (checked && alike) {
      EXPECT_EQ(env_text_value(*checked, c.name), service_manager) << "[" << c.line << "]";
    }
  }
  std::cout << "generated env lines: " << cases.size() << ", read alike by every reader: " << alike_count
            << ", written: " << written << "\n";
  // The generator reaches both sides of the rule.
  EXPECT_GT(written, 0u);
  EXPECT_LT(written, cases.size());
}

// The integer variables the check knows are those bash declares, but its
// read-only ones, once a script has read every variable (reading SECONDS
// makes it one).
TEST(CheckReplyEnvironment, IntegerVariablesAreBashsOwn) {
  if (!std::filesystem::exists("/bin/bash")) GTEST_SKIP() << "no bash at hand";
  std::set<std::string> declared;
  std::istringstream lines(command_output(
      "env -i /bin/bash -c 'for v in $(compgen -v); do eval \": \\\"\\${$v}\\\"\"; done; declare -pi' 2>/dev/null"));
  std::string declare;
  std::string flags;
  std::string assignment;
  while (lines >> declare >> flags >> assignment) {
    if (flags.find('r') == std::string::npos) declared.insert(assignment.substr(0, assignment.find('=')));
  }
  EXPECT_EQ(declared, std::set<std::string>(kIntegerShellVariables.begin(), kIntegerShellVariables.end()));
}

// The names in backticks between "keeps for itself (" and the ")" that
// closes them in the README's section on enrollment.
std::set<std::string> readme_names_bash_keeps() {
  const std::string readme = read_test_file(std::filesystem::path(WICK_SOURCE_DIR) / "README.md");
  const std::size_t section = readme.find("\n### Enroll an agent\n");
  const std::size_t open = readme.find("keeps for itself (", section);
  if (section == std::string::npos || open == std::string::npos) return {};
  const std::size_t close = readme.find("):", open);
  std::set<std::string> names;
  const std::string list = readme.substr(open, close - open);
  for (std::size_t tick = list.find('`'); tick != std::string::npos; tick = list.find('`', tick)) {
    const std::size_t end = list.find('`', tick + 1);
    if (end == std::string::npos) break;
    names.insert(list.substr(tick + 1, end - tick - 1));
    tick = end + 1;
  }
  return names;
}

// The variables the README names as those bash keeps for itself are the
// ones, of every variable bash documents, that an agent gets otherwise
// than the line sets them when an init script sources the file with
// `set -a` and then execs it; systemd hands it each as written.
TEST(CheckReplyEnvironment, TheReadmeNamesTheVariablesBashKeeps) {
  if (!std::filesystem::exists("/bin/bash")) GTEST_SKIP() << "no bash at hand";
  TempDir dir;
  write_test_file(dir.path() / "init.sh", "set -a; . \"./$1.env\"; set +a; exec /usr/bin/env\n");
  std::string script;
  for (std::string_view name : kShellNames) {
    if (std::ranges::find(kReadOnlyShellVariables, name) != kReadOnlyShellVariables.end()) continue;
    const std::string text(name);
    write_test_file(dir.path() / (text + ".env"), text + "=7\n");
    script += "/bin/bash ./init.sh " + text + " | grep -qx -- '" + text + "=7' || echo " + text + "\n";
  }
  write_test_file(dir.path() / "kept.sh", script);
  std::istringstream printed(command_output("cd '" + dir.path().string() +
                                            "' && env -i HOME=/home/wickctl-test PATH=/usr/bin:/bin /bin/bash kept.sh "
                                            "2>/dev/null"));
  std::set<std::string> kept;
  for (std::string name; std::getline(printed, name);) kept.insert(name);
  ASSERT_FALSE(kept.empty());
  EXPECT_EQ(readme_names_bash_keeps(), kept);
}

}  // namespace
}  // namespace wick
