/*
 * Runs default_agent_url over a table of server URLs and compares whole results, covering both
 * outcomes: a URL the parser rewrites, and a text kept as written but for its trailing slashes.
 */
#include "api/agent_url.h"

#include <gtest/gtest.h>

namespace wick {
namespace {

TEST(DefaultAgentUrl, OnlyAnExplicit8443MovesTo8444) {
  struct Case {
    const char* name;
    const char* server;
    const char* expected;
  };
  const Case cases[] = {
      {"8443 without path", "https://gw.example:8443", "https://gw.example:8444"},
      {"8443 with slash", "https://gw.example:8443/", "https://gw.example:8444"},
      {"8443 keeps its path", "https://gw.example:8443/base/", "https://gw.example:8444/base"},
      {"8443 over http", "http://10.0.0.1:8443", "http://10.0.0.1:8444"},
      {"8443 written out: host lower case", "HTTPS://GW.Example:8443", "https://gw.example:8444"},
      {"8443 written out: query keeps the root slash", "https://gw.example:8443?x=1", "https://gw.example:8444/?x=1"},
      {"8443 written out: blank encoded", "https://gw.example:8443/a b/", "https://gw.example:8444/a%20b"},
      {"8443 with leading zero", "https://[::1]:08443/", "https://[::1]:8444"},
      {"no port", "https://gw.example", "https://gw.example"},
      {"no port, slashes removed", "https://gw.example//", "https://gw.example"},
      {"another port", "https://gw.example:9443/x/", "https://gw.example:9443/x"},
      {"443 not written out again", "https://GW.example:443/", "https://GW.example:443"},
      {"8443 as a path, not a port", "https://gw.example/8443", "https://gw.example/8443"},
      {"not a URL", "gw example/", "gw example"},
      {"empty", "", ""},
  };
  for (const Case& c : cases) {
    const auto url = default_agent_url(c.server);
    // Needs a loadable HTTPS module, even for rows that change nothing; an error ends the test
    // before `*url` is read.
    ASSERT_TRUE(url.ok()) << url.error().to_string();
    // A mismatch names its row, and the remaining rows still run.
    EXPECT_EQ(*url, c.expected) << c.name;
  }
}

}  // namespace
}  // namespace wick
