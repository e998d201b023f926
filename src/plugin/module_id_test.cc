#include "plugin/module_id.h"

#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace wick {
namespace {

std::string id_of_text(std::string_view text) {
  const std::vector<std::uint8_t> bytes(text.begin(), text.end());
  return to_string(module_id_of(bytes));
}

// Compiled modules are cached under this digest, so it must be SHA-256 itself
// and not merely some stable hash: the published test vectors, including
// inputs that end exactly at and just past a 64-byte block.
TEST(ModuleIdTest, IsTheSha256OfTheModuleBytes) {
  struct Case {
    std::string text;
    const char* digest;
  };
  const Case cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(id_of_text(c.text), c.digest) << "length " << c.text.size();
  }
}

}  // namespace
}  // namespace wick
