// Environment texts against the shells that source them: every line the
// check accepts must give a shell the value a service manager reads from
// it (a bare value as it stands, a quoted one without its quotes), on
// lines generated while the test runs.
#include "commands/agent/enroll/reply_values.h"

#include <sys/wait.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/testing/temp_dir.h"

namespace wick {
namespace {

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
  if (form < 2) return {name, name + "=" + value, value};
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
}

// Every variable bash documents (but the LC_* ones, which only warn about
// an unknown locale), and some of no shell's: each line setting one that
// the check accepts gives each shell the value a service manager reads,
// whether the value is a word or a number (which some shells read as one).
TEST(CheckReplyEnvironment, AcceptedNamesKeepTheirValueInShells) {
  static constexpr std::string_view kNames[] = {"_",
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
  std::mt19937 random(20261216);
  std::vector<GeneratedLine> accepted;
  std::size_t refused = 0;
  for (std::string_view name : kNames) {
    const std::string value = std::uniform_int_distribution<int>(0, 1)(random) == 0
                                  ? std::to_string(std::uniform_int_distribution<int>(0, 99)(random))
                                  : "w" + std::to_string(std::uniform_int_distribution<int>(0, 999)(random));
    GeneratedLine line{std::string(name), std::string(name) + "=" + value, value};
    if (check_reply_environment("env", line.line + "\n")) {
      accepted.push_back(std::move(line));
    } else {
      ++refused;
    }
  }
  ASSERT_GT(refused, 0u);
  ASSERT_GT(accepted.size(), 0u);
  expect_shells_read_as_the_service_manager(accepted);
}

}  // namespace
}  // namespace wick
