/*
 * Checks the key and the signature by what can be seen from outside: OpenSSL's command for the
 * signature, and the mode, size and bytes of the file "key" for the key. The key test walks one
 * directory through a chain of states, so its steps depend on their order.
 */
#include "plugin/cache_key.h"

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "plugin/testing/fixtures.h"

namespace wick {
namespace {

namespace fs = std::filesystem;

std::string hex(std::span<const std::uint8_t> bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (std::uint8_t b : bytes) {
    out.push_back(kHex[b >> 4]);
    out.push_back(kHex[b & 15]);
  }
  return out;
}

mode_t mode_of(const fs::path& p) {
  // Zeroed, so that a failed stat gives mode 0, which does not pass for 0600.
  struct stat st {};
  ::stat(p.c_str(), &st);
  return st.st_mode & 0777;
}

// The signature is HMAC-SHA-256, as OpenSSL's own command computes it.
TEST(CacheKey, SignaturesAreHmacSha256) {
  const fs::path dir = testing::fresh_temp_dir("hmac");
  CacheKey key{};
  // The bytes run from 1 to 31 * 7 + 1 = 218, so none wraps and all differ.
  for (std::size_t i = 0; i < key.size(); ++i) key[i] = static_cast<std::uint8_t>(i * 7 + 1);
  // Empty, shorter than SHA-256's block of 64 bytes, and several blocks long.
  for (const std::string& message : {std::string(), std::string("module"), std::string(300, 'x')}) {
    std::ofstream(dir / "m", std::ios::binary) << message;
    // With -r the digest comes first on the line, so the first 64 characters are its hex.
    const std::string command =
        "openssl dgst -sha256 -mac HMAC -macopt hexkey:" + hex(key) + " -r " + (dir / "m").string();
    std::string out;
    // Without a pipe, out stays empty and the comparison below fails instead of being passed over.
    if (FILE* p = ::popen(command.c_str(), "r")) {
      char buffer[256];
      for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
      ::pclose(p);
    }
    const auto signature =
        cache_signature(key, {reinterpret_cast<const std::uint8_t*>(message.data()), message.size()});
    EXPECT_EQ(out.substr(0, 64), hex(signature)) << message.size() << " bytes";
  }
}

// The key is made once, owner-only, and kept; one that others may read or
// change (each permission of group and others alone), or of the wrong
// size, is replaced.
TEST(CacheKey, MadeOwnerOnlyAndReplacedWhenNotPrivate) {
  const fs::path dir = testing::fresh_temp_dir("key");
  auto first = cache_key(dir);
  ASSERT_TRUE(first.ok()) << first.error().to_string();
  EXPECT_EQ(mode_of(dir / "key"), 0600u);
  auto again = cache_key(dir);
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(*again, *first);

  const struct {
    const char* name;
    fs::perms perm;
  } loose[] = {
      {"group read", fs::perms::group_read},    {"others read", fs::perms::others_read},
      {"group write", fs::perms::group_write},  {"others write", fs::perms::others_write},
      {"group execute", fs::perms::group_exec},
  };
  CacheKey before = *first;
  for (const auto& c : loose) {
    // Added to 0600, so group read gives 0640: one loose permission at a time.
    fs::permissions(dir / "key", c.perm, fs::perm_options::add);
    auto replaced = cache_key(dir);
    ASSERT_TRUE(replaced.ok()) << c.name;
    EXPECT_NE(*replaced, before) << c.name;
    EXPECT_EQ(mode_of(dir / "key"), 0600u) << c.name;
    before = *replaced;
  }

  std::ofstream(dir / "key", std::ios::trunc) << "short";
  // The mode is set again so that the size, 5 bytes instead of 32, is the only flaw.
  fs::permissions(dir / "key", fs::perms::owner_read | fs::perms::owner_write);
  auto remade = cache_key(dir);
  ASSERT_TRUE(remade.ok());
  EXPECT_EQ(fs::file_size(dir / "key"), sizeof(CacheKey));

  auto gone = cache_key(dir / "missing");
  ASSERT_FALSE(gone.ok());
  EXPECT_TRUE(gone.error().to_string().starts_with("module cache " + (dir / "missing").string() + "/tmp"))
      << gone.error().to_string();
}

}  // namespace
}  // namespace wick
