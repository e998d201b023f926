/*
 * Checks parse_page_url against two tables: URLs with the exact host and path they must yield, and
 * texts that must yield nullopt.
 */
#include "journey/page_url.h"

#include <gtest/gtest.h>

namespace wick {
namespace {

TEST(ParsePageUrl, HostAndPathAsBrowsersSerializeThem) {
  struct Case {
    const char* url;
    std::optional<std::string> host;
    std::string path;
  };
  const Case cases[] = {
      {"https://Shop.Example.COM/Cart?x=1#top", "shop.example.com", "/Cart"},
      {"https://example.com", "example.com", "/"},
      {"HTTP://user:pw@example.com:8080/a/b", "example.com", "/a/b"},
      {"https://bücher.example/", "xn--bcher-kva.example", "/"},
      {"https://B%C3%BCcher.example/", "xn--bcher-kva.example", "/"},
      {"https://faß.de/", "xn--fa-hia.de", "/"},
      {"http://[::1]:3000/x", "[::1]", "/x"},
      {"http://[2001:DB8:0:0:1:0:0:1]/", "[2001:db8::1:0:0:1]", "/"},
      {"http://[::ffff:192.168.0.1]/", "[::ffff:c0a8:1]", "/"},
      {"http://127.1/", "127.0.0.1", "/"},
      {"http://0x7f.0.0.1/", "127.0.0.1", "/"},
      {"http://example.com/a/./b/../c/%7Bx%7D d", "example.com", "/a/c/%7Bx%7D%20d"},
      {"https:\\\\example.com\\a\\b", "example.com", "/a/b"},
      {"  https://example.com/\t\n ", "example.com", "/"},
      {"https://example.com/ü", "example.com", "/%C3%BC"},
      {"about:blank", std::nullopt, "blank"},
      {"data:text/html,<p>", std::nullopt, "text/html,<p>"},
      {"file:///etc/hosts", std::nullopt, "/etc/hosts"},
      {"file://localhost/etc", std::nullopt, "/etc"},
      {"myapp://Host/Path", "Host", "/Path"},
  };
  for (const Case& c : cases) {
    auto parsed = parse_page_url(c.url);
    // ASSERT ends the test here because the checks below dereference the result.
    ASSERT_TRUE(parsed) << c.url;
    EXPECT_EQ(parsed->host, c.host) << c.url;
    EXPECT_EQ(parsed->path, c.path) << c.url;
  }
}

TEST(ParsePageUrl, NotAbsoluteUrls) {
  // Some of these break a limit: port 99999 exceeds 65535, 256 exceeds a byte, and [1:2:3] has
  // three of eight pieces and no :: to fill the rest.
  for (const char* url : {"", "example.com/a", "/relative", "1http://x", "http://", "https://exa mple.com/",
                          "http://example.com:99999/", "http://example.com:8a/", "http://[::1/", "http://[1:2:3]/",
                          "http://256.0.0.1/", "http://a@/", "https://xn--a.example/"}) {
    EXPECT_FALSE(parse_page_url(url)) << url;
  }
}

}  // namespace
}  // namespace wick
