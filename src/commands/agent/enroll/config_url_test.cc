#include "commands/agent/enroll/config_url.h"

#include <gtest/gtest.h>

namespace wick {
namespace {

struct UrlCase {
  const char* name;
  const char* url;
  // The host read, or the reason of the refusal.
  std::string expected;
};

TEST(ReadConfigUrl, TakesWhatTheAgentFetchesFrom) {
  const UrlCase cases[] = {
      {"a name and a port", "https://h:8444/agent/v1/logstash/wka_a/pipeline.conf", "h"},
      {"http in capitals", "HTTP://Listener.Example/x", "Listener.Example"},
      {"user information", "https://u:p@10.0.0.5:1/x", "10.0.0.5"},
      {"an IPv6 address and a port", "https://[::1]:8444/x", "[::1]"},
      {"an empty port is the scheme's", "https://h:/x", "h"},
      {"the largest port", "https://h:65535/x", "h"},
      {"nothing after the host", "https://h", "h"},
      {"no scheme", "h/x", "that does not begin http:// or https://"},
      {"one slash", "https:/h/x", "that does not begin http:// or https://"},
      {"another scheme", "ftp://h/x", "that does not begin http:// or https://"},
      {"the scheme alone", "https://", "that does not begin http:// or https://"},
      {"an empty host", "https:///x", "without a host"},
      {"user information without a host", "https://u@:1/x", "without a host"},
      {"port 0", "https://h:0/x", "whose port is not one from 1 to 65535"},
      {"a port past 65535", "https://h:65536/x", "whose port is not one from 1 to 65535"},
      {"six digits", "https://h:000001/x", "whose port is not one from 1 to 65535"},
      {"a sign", "https://h:+1/x", "whose port is not one from 1 to 65535"},
      {"two ports", "https://h:1:2/x", "whose port is not one from 1 to 65535"},
      {"an unclosed bracket", "https://[::1/x", "whose host is no name or IPv6 address in brackets"},
      {"text after the bracket", "https://[::1]x/x", "whose host is no name or IPv6 address in brackets"},
      {"no IPv6 address", "https://[h]/x", "whose host is no name or IPv6 address in brackets"},
      {"an escape", "https://h%2Fx/x", "whose host is no name or IPv6 address in brackets"},
  };
  for (const UrlCase& c : cases) {
    const Result<ConfigUrl> read = read_config_url(c.url);
    EXPECT_EQ(read ? std::string(read->host) : read.error().to_string(), c.expected) << c.name;
  }
}

struct TokenCase {
  const char* name;
  const char* url;
  std::optional<std::string> token;
};

TEST(LogstashTokenFromUrl, TakesTheSegmentBeforePipelineConf) {
  const TokenCase cases[] = {
      {"agent token", "https://h:8444/agent/v1/logstash/wka_abc/pipeline.conf", "wka_abc"},
      {"right after the host", "http://h/wka_abc/pipeline.conf", "wka_abc"},
      {"no scheme and host before the token", "wka_abc/pipeline.conf", std::nullopt},
      {"the token as the host", "https://wka_abc/pipeline.conf", std::nullopt},
      {"the token as the host, with a port", "https://wka_abc:1/pipeline.conf", std::nullopt},
      {"a URL the agent cannot fetch", "file:///wka_abc/pipeline.conf", std::nullopt},
      {"slash after pipeline.conf", "https://h/wka_abc/pipeline.conf/", std::nullopt},
      {"segment shorter than the prefix", "https://h/wk/pipeline.conf", std::nullopt},
      {"the prefix alone", "https://h/wka_/pipeline.conf", std::nullopt},
      {"another prefix", "https://h/wke_abc/pipeline.conf", std::nullopt},
      {"other ending", "https://h/wka_abc/pipeline.yml", std::nullopt},
  };
  for (const TokenCase& c : cases) {
    auto found = logstash_token_from_url(c.url);
    EXPECT_EQ(found ? std::optional<std::string>(std::string(*found)) : std::nullopt, c.token) << c.name;
  }
}

}  // namespace
}  // namespace wick
