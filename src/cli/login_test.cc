/*
 * Exercises the token prompt, the default context name and the early refusals of a login,
 * in-process and on memory streams. A test puts its input into an Io, passes the io inside it to
 * the function and then reads what was written through the pointers Io kept. The login cases also
 * name a configuration path in a temporary directory, so a refusal that came after saving would
 * leave a file to find.
 */
#include "cli/login.h"

#include <gtest/gtest.h>

#include "api/testing/run_wickctl.h"
#include "output/testing/memory_streams.h"

namespace wick {
namespace {

struct Io {
  explicit Io(std::string input, bool terminal = false) {
    auto in = std::make_unique<MemoryReader>(std::move(input));
    auto o = std::make_unique<MemoryWriter>();
    auto e = std::make_unique<MemoryWriter>();
    // Taken before the moves below, which leave o and e null. The writers themselves stay in
    // place, so both pointers hold as long as io owns them.
    out = o.get();
    err = e.get();
    io.cwd = "/work/dir";
    io.stdin = std::move(in);
    io.stdout = std::move(o);
    io.stderr = std::move(e);
    io.stdin_is_terminal = terminal;
  }
  ProcessIo io;
  MemoryWriter* out;
  MemoryWriter* err;
};

TEST(PromptToken, PipedInputGivesItsFirstLineTrimmed) {
  struct Case {
    const char* name;
    std::string input;
    const char* want;
  };
  const Case cases[] = {
      {"CR LF ending", "wkt_abc\r\n", "wkt_abc"},
      {"second line ignored", "wkt_one\nwkt_two\n", "wkt_one"},
      {"no line feed", "  wkt_x  ", "wkt_x"},
      {"Unicode blanks trimmed", "\u00a0wkt_y\u2003\n", "wkt_y"},
      {"empty input", "", ""},
  };
  for (const Case& c : cases) {
    Io t(c.input);
    auto token = prompt_token(t.io, "prompt: ");
    ASSERT_TRUE(token) << c.name;
    EXPECT_EQ(*token, c.want) << c.name;
    // A pipe gets no prompt, so nothing may show up on standard error.
    EXPECT_EQ(t.err->text(), "") << c.name;
  }
}

TEST(PromptToken, TerminalInputIsPromptedForAndReadOneLine) {
  Io t("  wkt_typed \nrest", true);
  auto token = prompt_token(t.io, "API token (wkt_…): ");
  ASSERT_TRUE(token);
  EXPECT_EQ(*token, "wkt_typed");
  EXPECT_EQ(t.err->text(), "API token (wkt_…): \n");
}

TEST(PromptToken, InputThatIsNotUtf8Fails) {
  Io t("wkt_\xff\n");
  EXPECT_FALSE(prompt_token(t.io, "p"));
}

TEST(DefaultContextName, HostOfTheServer) {
  struct Case {
    const char* server;
    const char* want;
  };
  // The host is lower-cased and loses user, port and path, while an IPv6 address keeps its
  // brackets. Text that yields no host comes back whole.
  const Case cases[] = {
      {"https://Acme.Glimmerwick.Example:8443/path", "acme.glimmerwick.example"},
      {"https://user:pw@host.example", "host.example"},
      {"http://[::1]:8080", "[::1]"},
      {"https://127.0.0.1", "127.0.0.1"},
      {"https://", "https://"},
      {"https://bad host", "https://bad host"},
  };
  for (const Case& c : cases) EXPECT_EQ(default_context_name(c.server), c.want) << c.server;
}

TEST(RunLogin, RefusalsBeforeAnyNetworkUse) {
  struct Case {
    const char* name;
    const char* server;
    const char* input;
    const char* message;
    bool prompted;
  };
  const Case cases[] = {
      {"other scheme", "ftp://x", "wkt_t\n", "--server must be an http(s) URL", false},
      {"scheme in capitals", "HTTPS://x", "wkt_t\n", "--server must be an http(s) URL", false},
      {"only slashes", "///", "wkt_t\n", "--server must be an http(s) URL", false},
      {"token without prefix", "https://x/", "abc_t\n", "an API token starts with wkt_", true},
      {"empty token", "https://x", "", "an API token starts with wkt_", true},
  };
  for (const Case& c : cases) {
    TempDir dir;
    Environment env;
    env.config_path = dir.path() / "config.toml";
    // Marked as a terminal so that the prompt on standard error tells whether the run got as far
    // as asking for a token: a refused server must stop it earlier.
    Io t(c.input, true);
    Status done = run_login(LoginArgs{c.server, std::nullopt, std::nullopt}, t.io, env);
    ASSERT_FALSE(done) << c.name;
    EXPECT_EQ(done.error().to_string(), c.message) << c.name;
    EXPECT_EQ(t.err->text().starts_with("API token (wkt_…): "), c.prompted) << c.name;
    EXPECT_FALSE(std::filesystem::exists(env.config_path)) << c.name;
  }
}

}  // namespace
}  // namespace wick
