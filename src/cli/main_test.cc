// Black-box tests: the real binary, in a temporary HOME.
#include <sys/stat.h>

#include <regex>

#include <gtest/gtest.h>

#include "api/testing/run_wickctl.h"
#include "core/json.h"

namespace wick {
namespace {

// A key without a value is a TOML syntax error, so loading this text fails before any field is
// looked at.
constexpr const char* kBrokenConfig = "current = \n";

// GoogleTest makes a new fixture object for each test, so the variables, standard input and paths
// set on runner do not carry over to the next one.
class Wickctl : public ::testing::Test {
 protected:
  WickctlRunner runner;

  // Writes the text as given, past the program's own saving, so that a test can set up a file the
  // program would refuse.
  void write_config(const std::string& text) { WickctlRunner::write_file(runner.config_path(), text); }
  std::string config() const { return WickctlRunner::read_file(runner.config_path()); }
};

TEST_F(Wickctl, ParserOutcomesNeverReadTheConfiguration) {
  // The file is broken: any command that got past the parser would fail on it.
  write_config(kBrokenConfig);
  // on_stdout names the stream that must carry the text; the other one has to stay empty. Help and
  // version, being asked for, go to standard output with status 0, while the usage errors go to
  // standard error with status 2.
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int status;
    bool on_stdout;
    std::string starts_with;
  };
  const Case cases[] = {
      {"no arguments",
       {},
       2,
       false,
       "Command-line client of the Glimmerwick management API\n\nUsage: wickctl [OPTIONS] <COMMAND>\n"},
      {"version", {"--version"}, 0, true, "wickctl 1.0.0-rc.6 (0420129c8f84)\n"},
      {"short version", {"-V"}, 0, true, "wickctl 1.0.0-rc.6 (0420129c8f84)\n"},
      {"help", {"--help"}, 0, true, "Command-line client of the Glimmerwick management API\n"},
      {"help subcommand", {"help", "login"}, 0, true, "Store a context (server and API token) and make it current\n"},
      {"help of login", {"login", "--help"}, 0, true, "Store a context"},
      {"context alone",
       {"context"},
       2,
       false,
       "List or switch contexts\n\nUsage: wickctl context [OPTIONS] <COMMAND>\n"},
      {"tenant alone", {"tenant"}, 2, false, "The tenant\n\nUsage: wickctl tenant [OPTIONS] <COMMAND>\n"},
      {"output without command",
       {"--output", "json"},
       2,
       false,
       "error: 'wickctl' requires a subcommand but one was not provided\n"},
      {"output in capitals",
       {"--output", "JSON", "commands"},
       2,
       false,
       "error: invalid value 'JSON' for '--output <OUTPUT>'\n  [possible values: table, json]\n"},
      {"empty output",
       {"--output", "", "commands"},
       2,
       false,
       "error: a value is required for '--output <OUTPUT>' but none was supplied\n"},
      {"unknown option", {"commands", "--bogus"}, 2, false, "error: unexpected argument '--bogus' found\n"},
      {"version after a command",
       {"placements", "--version"},
       2,
       false,
       "error: unexpected argument '--version' found\n"},
      {"login without server",
       {"login"},
       2,
       false,
       "error: the following required arguments were not provided:\n  --server <SERVER>\n"},
      {"empty CA path",
       {"login", "--server", "https://x", "--ca-cert", ""},
       2,
       false,
       "error: a value is required for '--ca-cert <FILE>' but none was supplied\n"},
      {"argument not UTF-8",
       {"context", "use", "\xff"},
       2,
       false,
       "error: invalid UTF-8 was detected in one or more arguments\n"},
  };
  for (const Case& c : cases) {
    RunResult r = runner.run(c.args);
    EXPECT_EQ(r.status, c.status) << c.name;
    const std::string& shown = c.on_stdout ? r.out : r.err;
    const std::string& other = c.on_stdout ? r.err : r.out;
    // Only the start is compared, as help and usage texts go on after it. substr stops at the end
    // of a shorter text, so too little output fails the comparison and does not throw.
    EXPECT_EQ(shown.substr(0, c.starts_with.size()), c.starts_with) << c.name << "\n" << shown;
    EXPECT_EQ(other, "") << c.name;
  }
}

TEST_F(Wickctl, BrokenConfigurationStopsEveryCommand) {
  // Valid TOML, but the context lacks its token. The whole file is checked on loading, so even
  // commands that need no server, such as `commands` and `context list`, must fail.
  write_config("[contexts.a]\nserver = \"https://a\"\n");
  for (const auto& args : std::vector<std::vector<std::string>>{{"commands"}, {"context", "list"}, {"status"}}) {
    RunResult r = runner.run(args);
    EXPECT_EQ(r.status, 1) << args[0];
    EXPECT_EQ(r.err, "error: reading " + runner.config_path().string() + ": missing field `token`\n") << args[0];
    EXPECT_EQ(r.out, "");
  }
  write_config(kBrokenConfig);
  RunResult r = runner.run({"commands"});
  EXPECT_EQ(r.status, 1);
  // The position is part of the expected text, but what the parser says after it is left open.
  EXPECT_TRUE(r.err.starts_with("error: reading " + runner.config_path().string() + ": TOML parse error at line 1"))
      << r.err;
}

TEST_F(Wickctl, HostileConfigurationIsRefusedWithAMessage) {
  std::string key = "a";
  // Gives 40000 key parts in 79999 characters. That is far below the 1 MiB limit on the file, so
  // the nesting limit is what has to answer.
  for (int i = 1; i < 40000; ++i) key += ".a";
  const struct {
    const char* name;
    std::string text;
    const char* message;
  } cases[] = {
      {"dotted key", key + " = 1\n", "nesting deeper than 32 levels"},
      {"table header", "[" + key + "]\n", "nesting deeper than 32 levels"},
  };
  for (const auto& c : cases) {
    write_config(c.text);
    RunResult r = runner.run({"commands"});
    EXPECT_EQ(r.status, 1) << c.name;
    EXPECT_EQ(r.err, "error: reading " + runner.config_path().string() + ": " + c.message + "\n") << c.name;
  }
  // create_symlink fails if the path exists, so the file of the last case has to go first.
  std::filesystem::remove(runner.config_path());
  // /dev/zero never comes to an end, so this run finishes only if reading stops at the size limit.
  std::filesystem::create_symlink("/dev/zero", runner.config_path());
  RunResult endless = runner.run({"commands"});
  EXPECT_EQ(endless.status, 1);
  EXPECT_EQ(endless.err, "error: reading " + runner.config_path().string() + ": file is larger than 1 MiB\n");
}

TEST_F(Wickctl, ContextNamingNoContextFails) {
  write_config("[contexts.a]\nserver = \"https://a\"\ntoken = \"wkt_a\"\n");
  // Server and token from the environment would be enough to run without a context. A context
  // named explicitly must still exist, so they do not cover up a wrong name.
  runner.set_env("WICKCTL_SERVER", "https://env");
  runner.set_env("WICKCTL_TOKEN", "wkt_env");
  RunResult by_option = runner.run({"--context", "nope", "commands"});
  EXPECT_EQ(by_option.status, 1);
  EXPECT_EQ(by_option.err, "error: no context nope\n");
  runner.set_env("WICKCTL_CONTEXT", "gone");
  RunResult by_env = runner.run({"commands"});
  EXPECT_EQ(by_env.status, 1);
  EXPECT_EQ(by_env.err, "error: no context gone\n");
  // The literal is split because b is a hex digit: written together, \xffb would be read as one
  // escape.
  runner.set_env("WICKCTL_CONTEXT",
                 "a\xff"
                 "b\n");
  RunResult not_utf8 = runner.run({"commands"});
  EXPECT_EQ(not_utf8.status, 1);
  // The stray byte has become U+FFFD, the bytes ef bf bd. Unlike the plain names above, this one
  // is shown in quotes, with its line feed escaped, so the message stays on one line.
  EXPECT_EQ(not_utf8.err,
            "error: no context \"a\xEF\xBF\xBD"
            "b\\n\"\n");
  // Help quotes the variable's current value in the same form as the error does.
  RunResult help = runner.run({"--help"});
  EXPECT_NE(help.out.find("[env: WICKCTL_CONTEXT=\"a\xEF\xBF\xBD"
                          "b\\n\"]"),
            std::string::npos)
      << help.out;
  // The option stands after the command here and still counts as global. It overrides the
  // variable, which holds the unusable name from above, and finds the context written at the
  // start.
  RunResult option_wins = runner.run({"commands", "--context", "a"});
  EXPECT_EQ(option_wins.status, 0) << option_wins.err;
}

TEST_F(Wickctl, CaFileFromTheEnvironmentIsUsedWhenNotEmpty) {
  // A variable that is set but empty counts as not set; taken as a path, it would make this run
  // fail.
  runner.set_env("WICKCTL_CA_CERT", "");
  EXPECT_EQ(runner.run({"commands"}).status, 0);
  runner.set_env("WICKCTL_CA_CERT", (runner.dir() / "missing.pem").string());
  // `commands` contacts no server, but the client is built before any command of this path runs,
  // so a CA file that cannot be read stops it with nothing printed.
  RunResult r = runner.run({"commands"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.err.starts_with("error: ")) << r.err;
  EXPECT_EQ(r.out, "");
}

TEST_F(Wickctl, CommandsTableIgnoresTheOutputOption) {
  // The global option asks for JSON and the table comes all the same; this command has a --json
  // option of its own, used in the next test.
  RunResult r = runner.run({"-o", "json", "commands"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.out.starts_with("COMMAND ")) << r.out;
  std::vector<std::string> first;
  // Starts after the line feed that ends the header, so the loop reads the first four rows.
  std::size_t pos = r.out.find('\n') + 1;
  for (int i = 0; i < 4; ++i) {
    std::size_t end = r.out.find('\n', pos);
    std::string line = r.out.substr(pos, end - pos);
    // Cells are at least two spaces apart, while a command name holds single ones. Cutting at the
    // first double space therefore keeps "context list" whole.
    first.push_back(line.substr(0, line.find("  ")));
    pos = end + 1;
  }
  EXPECT_EQ(first, (std::vector<std::string>{"login", "context list", "context use", "commands"}));
  // Columns are as wide as their widest cells: compare the cells alone.
  const std::size_t at = r.out.find("\ncontext use ");
  ASSERT_NE(at, std::string::npos) << r.out;
  std::string line = r.out.substr(at + 1, r.out.find('\n', at + 1) - at - 1);
  // Takes one space out of a run of three or more until none is left, so five become four, three
  // and then two. Gaps of two stay and still separate the cells.
  for (std::size_t gap; (gap = line.find("   ")) != std::string::npos;) line.erase(gap, 1);
  EXPECT_EQ(line, "context use  local-stage  Make a context current") << r.out;
}

TEST_F(Wickctl, CommandsJsonForTheAssistant) {
  RunResult r = runner.run({"commands", "--json", "--assistant"});
  ASSERT_EQ(r.status, 0) << r.err;
  // Parsed once for the checks on values; the raw text is used as well, because the parsed
  // document would not show the indentation.
  auto doc = parse_json(r.out);
  ASSERT_TRUE(doc);
  EXPECT_TRUE(r.out.starts_with("{\n  \"commands\": ["));
  EXPECT_EQ((*doc)["program"], "gw");
  EXPECT_EQ((*doc)["global_args"][0]["name"], "output");
  // Commands that write to the server must be left out of the assistant's list.
  for (const Json& e : (*doc)["commands"]) EXPECT_NE(e["effect"], "remote-write");
}

TEST_F(Wickctl, FailedWriteToStandardOutputIsStatusOne) {
  // On Linux, each write to /dev/full fails with "no space left on device", which gives a failed
  // write without filling a disk.
  runner.set_stdout_path("/dev/full");
  RunResult r = runner.run({"commands"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "error: writing to standard output: No space left on device (os error 28)\n");
}

TEST_F(Wickctl, CommandWithoutServerWorkWithNoConfiguration) {
  RunResult r = runner.run({"commands", "--json"});
  EXPECT_EQ(r.status, 0);
  // The run must manage without the file and must not create one either.
  EXPECT_FALSE(std::filesystem::exists(runner.config_path()));
}

TEST_F(Wickctl, AnOfflineCommandReachesItsFamilyWithAConfiguredContext) {
  // A configured context, so that the command reaches its family, which
  // fails on its own terms (outside a working copy) without a request.
  runner.set_env("WICKCTL_SERVER", "https://127.0.0.1:9");
  // Server and token from the environment make up a complete setting, so no configuration file is
  // needed here.
  runner.set_env("WICKCTL_TOKEN", "wkt_unused");
  RunResult r = runner.run({"import", "winlogbeat", "winlogbeat.yml"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "error: not in a working copy (run `wickctl spec pull` first)\n");
}

TEST_F(Wickctl, ContextListAndUse) {
  RunResult none = runner.run({"context", "list"});
  EXPECT_EQ(none.status, 0);
  // An empty list is a success: the table keeps its header, and JSON output is an empty array and
  // not empty text.
  EXPECT_EQ(none.out, "CURRENT  NAME  SERVER\n");
  EXPECT_EQ(runner.run({"-o", "json", "context", "list"}).out, "[]\n");

  write_config(
      "current = \"b\"\n[contexts.a]\nserver = \"https://a.example\"\ntoken = \"wkt_a\"\n"
      "[contexts.b]\nserver = \"https://b.example\"\ntoken = \"wkt_b\"\nca_cert = \"/ca.pem\"\nx = 1\n");
  RunResult table = runner.run({"context", "list"});
  // "CURRENT" is seven characters wide and two spaces follow, so a row without the star starts
  // with nine blanks.
  EXPECT_EQ(table.out, "CURRENT  NAME  SERVER\n         a     https://a.example\n*        b     https://b.example\n");
  RunResult json = runner.run({"context", "list", "--output", "json"});
  // The entries hold only the mark, the name and the server; the tokens stay out of the listing.
  EXPECT_EQ(json.out,
            "[\n  {\n    \"current\": false,\n    \"name\": \"a\",\n    \"server\": \"https://a.example\"\n  },\n"
            "  {\n    \"current\": true,\n    \"name\": \"b\",\n    \"server\": \"https://b.example\"\n  }\n]\n");

  // Kept to show that a failed `use` leaves the file alone. A rewrite would be visible, since it
  // drops the unknown key x and changes the blank lines.
  std::string before = config();
  RunResult missing = runner.run({"context", "use", "c"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "error: no context c\n");
  EXPECT_EQ(config(), before);

  // A leftover temporary file of an interrupted write is replaced.
  WickctlRunner::write_file(runner.config_path().string() + ".tmp", "stale");
  RunResult use = runner.run({"context", "use", "a"});
  EXPECT_EQ(use.status, 0) << use.err;
  EXPECT_EQ(use.out, "using context a\n");
  // The file is written anew from the settings that were read: ca_cert survives, the unknown x = 1
  // is gone, and a blank line stands before each table.
  EXPECT_EQ(config(),
            "current = \"a\"\n\n[contexts.a]\nserver = \"https://a.example\"\ntoken = \"wkt_a\"\n\n"
            "[contexts.b]\nserver = \"https://b.example\"\ntoken = \"wkt_b\"\nca_cert = \"/ca.pem\"\n");
  struct stat st;
  ASSERT_EQ(::stat(runner.config_path().c_str(), &st), 0);
  // The file holds API tokens, so only its owner may read or write it.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_FALSE(std::filesystem::exists(runner.config_path().string() + ".tmp"));
}

TEST_F(Wickctl, ContextUseRefusesToWriteWithoutAConfigurationLocation) {
  runner.set_env("WICKCTL_CONFIG", std::nullopt);
  // Either variable alone would give a location, so both have to be removed.
  runner.set_env("HOME", std::nullopt);
  // The fallback path is relative, so the run has to start in the directory where the file is
  // placed below.
  runner.set_working_directory(runner.dir());
  // Reading falls back to the working directory; writing a token there is
  // refused.
  std::filesystem::path relative = runner.dir() / ".config" / "wickctl" / "config.toml";
  std::filesystem::create_directories(relative.parent_path());
  const std::string text = "[contexts.a]\nserver = \"https://a\"\ntoken = \"wkt_a\"\n";
  WickctlRunner::write_file(relative, text);
  RunResult list = runner.run({"context", "list"});
  EXPECT_EQ(list.status, 0);
  EXPECT_EQ(list.out, "CURRENT  NAME  SERVER\n         a     https://a\n");
  // Context a exists, as the listing has just shown, so the refusal can only be about the place to
  // write to.
  RunResult use = runner.run({"context", "use", "a"});
  EXPECT_EQ(use.status, 1);
  EXPECT_EQ(use.err, "error: no configuration location: set HOME or WICKCTL_CONFIG\n");
  EXPECT_EQ(WickctlRunner::read_file(relative), text);
}

TEST_F(Wickctl, LoginArgumentsReachLogin) {
  // An empty --name passes the parser; the piped token is refused next.
  runner.set_stdin("not-a-token\n");
  RunResult r = runner.run({"login", "--server", "https://x.example", "--name", ""});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "error: an API token starts with wkt_\n");
  // The server is checked before a token is read, so the scheme is reported whatever standard
  // input holds.
  RunResult scheme = runner.run({"login", "--server", "ftp://x.example"});
  EXPECT_EQ(scheme.err, "error: --server must be an http(s) URL\n");
  // Covers both runs: neither refusal may leave a configuration behind.
  EXPECT_FALSE(std::filesystem::exists(runner.config_path()));
}

}  // namespace
}  // namespace wick
