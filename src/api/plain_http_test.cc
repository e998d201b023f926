#include "api/plain_http.h"

#include <gtest/gtest.h>

namespace wick {
namespace {

TEST(PlainHttpHost, OnlyPlainHttpToAHostBeyondLoopback) {
  struct Case {
    const char* server;
    std::optional<std::string> host;
  };
  const Case cases[] = {
      {"https://acme.example", std::nullopt},
      {"https://10.0.0.1:8443", std::nullopt},
      {"http://acme.example", "acme.example"},
      {"http://acme.example:8080/base/", "acme.example"},
      {"http://ann:secret@acme.example/", "acme.example"},
      {"http://10.1.2.3", "10.1.2.3"},
      {"http://[2001:db8::1]:8080", "[2001:db8::1]"},
      {"http://0.0.0.0:9", "0.0.0.0"},
      {"http://localhost:8080", std::nullopt},
      {"http://LocalHost", std::nullopt},
      {"http://127.0.0.1:8080", std::nullopt},
      {"http://127.45.6.7", std::nullopt},
      {"http://[::1]:8080", std::nullopt},
      {"http://[0:0:0:0:0:0:0:1]", std::nullopt},
      {"http://[::ffff:127.0.0.1]", std::nullopt},
      {"http://[::ffff:10.0.0.1]", "[::ffff:10.0.0.1]"},
      {"http://128.0.0.1", "128.0.0.1"},
      // A name that merely begins like a loopback address is not one.
      {"http://127.0.0.1.example", "127.0.0.1.example"},
      {"http://localhost.example", "localhost.example"},
      {"http://", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(plain_http_host(c.server), c.host) << c.server;
}

TEST(PlainHttpHost, Warning) {
  EXPECT_EQ(plain_http_warning("acme.example"), "sending the token over plain HTTP to acme.example");
}

}  // namespace
}  // namespace wick
