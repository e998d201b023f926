/*
 * Checks Base64 in both directions against fixed pairs, then malformed texts that must be refused,
 * and finally the last component that path_file_name finds in a path.
 */
#include "core/base64.h"

#include <gtest/gtest.h>

#include "core/path_file_name.h"

namespace wick {
namespace {

TEST(Base64, EncodesWithPaddingAndRoundTrips) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {std::string("\xff\xfe\x00", 3), "//4A"},
      {"\xfb\xff", "+/8="},
  };
  for (const auto& [bytes, text] : cases) {
    EXPECT_EQ(base64_encode(bytes), text);
    // The decoder returns an optional, so a refusal never equals the expected bytes, not even the
    // empty string.
    EXPECT_EQ(base64_decode(text), bytes) << text;
  }
}

TEST(Base64, DecodingIsStrict) {
  for (const char* bad :
       {"Zg", "Zg=", "Zg===", "Z===", "Zh==", "Zm9=", "Zm 9v", "Zm9v\n", "Zm-_", "=Zm9", "Zg==Zg=="}) {
    EXPECT_FALSE(base64_decode(bad)) << bad;
  }
}

TEST(PathFileName, FinalComponent) {
  // Trailing slashes and a final "." are skipped, while a final ".." gives no name. "..." is an
  // ordinary name.
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"logs/app.json", "app.json"},
      {"a.json/", "a.json"},
      {"a/.", "a"},
      {"a//b//", "b"},
      {"./x", "x"},
      {"..", std::nullopt},
      {"a/..", std::nullopt},
      {"/", std::nullopt},
      {"", std::nullopt},
      {".", std::nullopt},
      {"...", "..."},
      {"/abs/file", "file"},
  };
  for (const auto& [path, name] : cases) EXPECT_EQ(path_file_name(path), name) << path;
}

}  // namespace
}  // namespace wick
