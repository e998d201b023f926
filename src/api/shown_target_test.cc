/*
 * Checks how a long target is cut for messages, around the 256-byte bound and where that bound
 * falls within a UTF-8 character. Each case is run through the two-part call, the one-part call
 * and the general text helpers, which must all agree.
 */
#include "api/shown_target.h"

#include <string>

#include <gtest/gtest.h>

namespace wick {
namespace {

TEST(ShownTarget, ShowsTheStartOfALongTargetAndItsSize) {
  // This is 24 bytes long, so with a slash and 300,000 more the whole target is 300,025 bytes.
  const std::string base = "https://wick.example.com";
  const std::string euro = "\xe2\x82\xac";  // three bytes
  struct Case {
    const char* name;
    std::string base_url;
    std::string path;
    std::string want;
  };
  const Case cases[] = {
      {"a short target whole", base, "/api/v1/hosts", base + "/api/v1/hosts"},
      {"at the bound, whole", "", std::string(256, 'a'), std::string(256, 'a')},
      {"one byte past it, cut", "", std::string(257, 'a'), std::string(256, 'a') + "... (257 bytes)"},
      {"the size counts the base URL and the path", base, "/" + std::string(300'000, '%'),
       base + "/" + std::string(256 - base.size() - 1, '%') + "... (300025 bytes)"},
      {"a base URL past the bound alone", std::string(300, 'h'), "/x", std::string(256, 'h') + "... (302 bytes)"},
      {"a character the bound falls in is left out whole", "", std::string(255, 'a') + euro + "b",
       std::string(255, 'a') + "... (259 bytes)"},
      {"a character that ends at the bound is kept", "", std::string(253, 'a') + euro + "b",
       std::string(253, 'a') + euro + "... (257 bytes)"},
      {"continuation bytes of no character are cut where the bound falls", "", std::string(300, '\x80'),
       std::string(256, '\x80') + "... (300 bytes)"},
      {"a run of them after a character is cut where the bound falls, not at that character", "",
       "/" + std::string(300, '\x80'), "/" + std::string(255, '\x80') + "... (301 bytes)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(shown_target(c.base_url, c.path), c.want) << c.name;
    // The same bytes given as one path must be cut alike, wherever the base URL ended.
    EXPECT_EQ(shown_target(c.base_url + c.path), c.want) << c.name;
    const std::string whole = c.base_url + c.path;
    // Ties the target's note to the one the general helpers write, so that the two cannot drift
    // apart.
    EXPECT_EQ(std::string(shown_start(whole)) + shown_rest(whole), c.want) << c.name;
  }
}

}  // namespace
}  // namespace wick
