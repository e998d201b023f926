// `wickctl login` end to end against the scripted HTTPS server.
#include <sys/stat.h>

#include <regex>

#include <gtest/gtest.h>

#include "api/testing/run_wickctl.h"
#include "api/testing/test_pki.h"
#include "api/testing/test_server.h"
#include "commands/testing/terminal_run.h"

namespace wick {
namespace {

constexpr const char* kTlsHint = "If the server uses a private CA, pass it with --ca-cert FILE (or WICKCTL_CA_CERT).";

class LoginServerTest : public ::testing::Test {
 protected:
  TestServer server;
  WickctlRunner wickctl;

  LoginServerTest() { wickctl.set_env("WICKCTL_CA_CERT", test_pki().ca.cert().string()); }

  RunResult login(const std::string& token, std::vector<std::string> extra = {}) {
    wickctl.set_stdin(token);
    std::vector<std::string> args = {"login", "--server", server.url() + "/"};
    args.insert(args.end(), extra.begin(), extra.end());
    return wickctl.run(args);
  }

  std::string config() const { return WickctlRunner::read_file(wickctl.config_path()); }
};

TEST_F(LoginServerTest, ChecksTheTokenThenSavesTheContext) {
  server.on("GET", "/api/v1/me", json_reply(200, R"({"display_name":"Ann","tenant":{"slug":"acme"}})"));
  const RunResult result = login("wkt_abc\r\nsecond line\n");
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "logged in to " + server.url() + " as Ann in tenant acme; context 127.0.0.1\n");

  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].target, "/api/v1/me");
  EXPECT_EQ(requests[0].header("authorization"), "Bearer wkt_abc");
  EXPECT_EQ(requests[0].header("user-agent"), "wickctl/1.0.0-rc.6");

  const std::string saved = config();
  EXPECT_NE(saved.find("wkt_abc"), std::string::npos) << saved;
  EXPECT_NE(saved.find(server.url()), std::string::npos) << saved;
  EXPECT_NE(saved.find(test_pki().ca.cert().string()), std::string::npos) << saved;
  struct stat info {};
  ASSERT_EQ(stat(wickctl.config_path().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(LoginServerTest, WhoTheTokenBelongsTo) {
  struct Case {
    std::string me;
    std::string says;
  };
  const std::vector<Case> cases = {
      {R"({"display_name":"Root","platform":true})", " as Root on the platform;"},
      {R"({"platform":"yes","tenant":{"slug":5}})", " as ?;"},
      {"null", " as ?;"},
  };
  for (const auto& c : cases) {
    server.on("GET", "/api/v1/me", json_reply(200, c.me));
    const RunResult result = login("wkt_abc", {"--name", "work"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find(c.says), std::string::npos) << result.out;
  }
}

TEST_F(LoginServerTest, RetriesLikeEveryGet) {
  server.on("GET", "/api/v1/me",
            {json_reply(503, "{}", {{"retry-after", "0"}}), json_reply(200, R"({"display_name":"Ann"})")});
  const RunResult result = login("wkt_abc");
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(server.requests().size(), 2u);
}

TEST_F(LoginServerTest, RefusedTokenSavesNothing) {
  server.on("GET", "/api/v1/me",
            json_reply(401, R"({"title":"Unauthorized","detail":"token revoked","code":"unauthenticated"})"));
  const RunResult result = login("wkt_abc");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "error: " + server.url() + " did not accept the token: 401 token revoked (unauthenticated)\n");
  EXPECT_EQ(result.out, "");
  EXPECT_FALSE(std::filesystem::exists(wickctl.config_path()));
}

TEST_F(LoginServerTest, UntrustedServerGetsTheCaHint) {
  wickctl.set_env("WICKCTL_CA_CERT", std::nullopt);
  const RunResult result = login("wkt_abc");
  EXPECT_EQ(result.status, 1);
  // Sent three times, like every GET that meets a transport failure.
  const std::string head = "error: cannot reach " + server.url() + " over TLS: tried 3 times over ";
  EXPECT_EQ(result.err.rfind(head, 0), 0u) << result.err;
  EXPECT_NE(result.err.find(" s: GET " + server.url() + "/api/v1/me: "), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("certificate"), std::string::npos) << result.err;
  EXPECT_TRUE(result.err.ends_with(std::string("\n") + kTlsHint + "\n")) << result.err;
  EXPECT_TRUE(server.requests().empty());
  EXPECT_FALSE(std::filesystem::exists(wickctl.config_path()));
}

// No reply at all is no verdict on the token: the server was not reached.
TEST_F(LoginServerTest, UnreachableServerIsNotATokenRefused) {
  wickctl.set_stdin("wkt_abc");
  // Nothing listens on port 1 of the loopback: every connection is refused.
  const RunResult result = wickctl.run({"login", "--server", "https://127.0.0.1:1"});
  EXPECT_EQ(result.status, 1);
  const std::regex expected(
      "error: cannot reach https://127\\.0\\.0\\.1:1: tried 3 times over [0-9.]+ s: GET "
      "https://127\\.0\\.0\\.1:1/api/v1/me[^:]*: Failed to connect to 127\\.0\\.0\\.1 port 1: Couldn't connect to "
      "server\n");
  EXPECT_TRUE(std::regex_match(result.err, expected)) << result.err;
  EXPECT_FALSE(std::filesystem::exists(wickctl.config_path()));
}

// A token piped in is read within the bound of any standard input: a
// stream without end is refused before anything is sent.
TEST_F(LoginServerTest, TokenFromStandardInputWithinItsBound) {
  const RunResult result = login("wkt_" + std::string(std::size_t{64} << 20, 'a'));
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "error: standard input: file is larger than 64 MiB\n");
  EXPECT_TRUE(server.requests().empty());
  EXPECT_FALSE(std::filesystem::exists(wickctl.config_path()));
}

TEST_F(LoginServerTest, CaCertOptionIsStoredAbsolute) {
  server.on("GET", "/api/v1/me", json_reply(200, R"({"display_name":"Ann"})"));
  wickctl.set_env("WICKCTL_CA_CERT", std::nullopt);
  const auto relative = std::filesystem::relative(test_pki().ca.cert(), std::filesystem::current_path());
  ASSERT_TRUE(relative.is_relative());
  // "." components are dropped on the way.
  const RunResult result = login("wkt_abc", {"--ca-cert", "./" + relative.string()});
  EXPECT_EQ(result.status, 0) << result.err;
  const auto absolute = std::filesystem::current_path() / relative;
  EXPECT_NE(config().find(absolute.string()), std::string::npos) << config();
}

TEST_F(LoginServerTest, RefusalsBeforeAnyNetworkUse) {
  struct Case {
    std::vector<std::string> args;
    std::string token;
    std::string err;
  };
  const std::vector<Case> cases = {
      {{"login", "--server", "ftp://127.0.0.1:" + std::to_string(server.port())},
       "wkt_abc",
       "error: --server must be an http(s) URL\n"},
      {{"login", "--server", server.url()}, "abc_wkt_", "error: an API token starts with wkt_\n"},
  };
  for (const auto& c : cases) {
    wickctl.set_stdin(c.token);
    const RunResult result = wickctl.run(c.args);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, c.err);
  }
  EXPECT_TRUE(server.requests().empty());
  EXPECT_EQ(server.failed_handshakes(), 0);
}

// A CA file that cannot be read, or that never ends (a device, a FIFO
// nobody writes to), stops the command at once.
TEST_F(LoginServerTest, UnusableCaFileStopsEveryCommand) {
  const auto missing = wickctl.dir() / "missing.pem";
  const auto fifo = wickctl.dir() / "ca.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    std::string path;
    std::string err;
  };
  const std::vector<Case> cases = {
      {missing.string(), "error: reading " + missing.string() + ": No such file or directory (os error 2)\n"},
      {"/dev/zero", "error: reading /dev/zero: file is larger than 1 MiB\n"},
      {fifo.string(), "error: " + fifo.string() + " holds no PEM certificate\n"},
  };
  for (const auto& c : cases) {
    wickctl.set_env("WICKCTL_CA_CERT", c.path);
    const RunResult result = wickctl.run({"commands"});
    EXPECT_EQ(result.status, 1) << c.path;
    EXPECT_EQ(result.err, c.err);
  }
}

TEST_F(LoginServerTest, UserInformationNeverShown) {
  server.on("GET", "/api/v1/me", json_reply(401, R"({"title":"Unauthorized"})"));
  wickctl.set_stdin("wkt_abc");
  const RunResult result =
      wickctl.run({"login", "--server", "https://ann:hunter2@127.0.0.1:" + std::to_string(server.port())});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "error: " + server.url() + " did not accept the token: 401 Unauthorized\n");
}

TEST_F(LoginServerTest, TokenTypedAtATerminalIsNotEchoed) {
  server.on("GET", "/api/v1/me", json_reply(200, R"({"display_name":"Ann"})"));
  const std::string prompt = "API token (wkt_\xE2\x80\xA6): ";
  const TerminalRun run = run_on_terminal(
      {"login", "--server", server.url(), "--name", "tty"},
      {"PATH=/usr/bin:/bin", "HOME=" + wickctl.dir().string(), "WICKCTL_CONFIG=" + wickctl.config_path().string(),
       "WICKCTL_CA_CERT=" + test_pki().ca.cert().string()},
      prompt, "  wkt_typed  \n");
  EXPECT_EQ(run.status, 0) << run.shown;
  EXPECT_EQ(run.shown.rfind(prompt, 0), 0u) << run.shown;
  EXPECT_EQ(run.shown.find("wkt_typed"), std::string::npos) << run.shown;
  EXPECT_NE(run.shown.find("logged in to " + server.url() + " as Ann; context tty"), std::string::npos) << run.shown;
  EXPECT_TRUE(run.echo_after);
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0].header("authorization"), "Bearer wkt_typed");
}

}  // namespace
}  // namespace wick
