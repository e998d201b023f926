// The plain-HTTP warning: once per command, before its first request, and
// only for a server beyond loopback. The requests go to a fake transport;
// one run of the program shows the line on its standard error.
#include "cli/plain_http_notice.h"

#include <gtest/gtest.h>

#include "api/testing/fake_transport.h"
#include "api/testing/run_wickctl.h"
#include "output/testing/memory_streams.h"

namespace wick {
namespace {

TEST(PlainHttpNotice, OnceBeforeTheFirstRequest) {
  struct Case {
    const char* server;
    std::string warning;
  };
  const Case cases[] = {
      {"http://acme.example", "sending the token over plain HTTP to acme.example\n"},
      {"http://127.0.0.1:8080", ""},
      {"https://acme.example", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.server);
    auto fake = std::make_shared<FakeTransport>(c.server);
    MemoryWriter stderr;
    const std::shared_ptr<const HttpTransport> client = with_plain_http_notice(fake, stderr);
    EXPECT_EQ(client->transport_base_url(), c.server);
    EXPECT_EQ(stderr.text(), "") << "nothing before a request";
    fake->reply(200, "{}").reply(200, "{}");
    ASSERT_TRUE(client->send(ApiRequest(HttpMethod::Get, "/api/v1/me")));
    EXPECT_EQ(stderr.text(), c.warning);
    ASSERT_TRUE(client->send(ApiRequest(HttpMethod::Get, "/api/v1/me")));
    EXPECT_EQ(stderr.text(), c.warning) << "once per command";
    EXPECT_EQ(fake->sent().size(), 2u);
  }
}

// The program itself, against a port on this machine where nothing listens:
// no traffic leaves it. 0.0.0.0 is not a loopback address, so it warns.
TEST(PlainHttpNotice, ProgramWarnsOnStandardError) {
  struct Case {
    std::vector<std::string> args;
    const char* server;
    const char* warning;
  };
  const Case cases[] = {
      {{"hosts"}, "http://0.0.0.0:9", "sending the token over plain HTTP to 0.0.0.0\n"},
      {{"login", "--server", "http://0.0.0.0:9"}, nullptr, "sending the token over plain HTTP to 0.0.0.0\n"},
      {{"hosts"}, "http://127.0.0.1:9", ""},
      {{"login", "--server", "http://localhost:9"}, nullptr, ""},
      {{"status"}, "http://0.0.0.0:9", ""},  // sends nothing, says nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + (c.server ? c.server : c.args.back()));
    WickctlRunner wickctl;
    wickctl.set_stdin("wkt_abc\n");
    wickctl.set_env("WICKCTL_TOKEN", "wkt_abc");
    if (c.server) wickctl.set_env("WICKCTL_SERVER", c.server);
    const RunResult r = wickctl.run(c.args);
    EXPECT_NE(r.status, 0);
    EXPECT_TRUE(r.err.starts_with(std::string(c.warning) + "error: ")) << r.err;
  }
}

}  // namespace
}  // namespace wick
