#include "core/sha256.h"

#include <string>

#include <gtest/gtest.h>

namespace wick {
namespace {

// Known answers: the empty text, FIPS 180-2's "abc", and a text longer than
// one 64-byte block.
TEST(Sha256, KnownAnswers) {
  const struct {
    std::string text;
    const char* hex;
  } cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {std::string(1000, 'a'), "41edece42d63e8d9bf515a9ba6932e1c20cbc9f5a5d134645adb5db1b9737ea3"},
  };
  for (const auto& c : cases) EXPECT_EQ(sha256_hex(c.text), c.hex) << c.text.size() << " bytes";
}

}  // namespace
}  // namespace wick
