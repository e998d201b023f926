#include "output/byte_stream.h"

#include <gtest/gtest.h>

#include "core/bounded_read.h"
#include "output/testing/memory_streams.h"

namespace wick {
namespace {

// Piped into a command, standard input is held to the bound of a command's
// input files: 300 MB piped into `secret set` must not take its size in
// memory.
TEST(ReadStandardInput, WithinTheBoundOfCommandInputFiles) {
  const struct {
    const char* name;
    std::size_t size;
    bool read;
  } cases[] = {
      {"empty", 0, true},
      {"exactly the bound", kCommandFileLimit, true},
      {"one byte past it", kCommandFileLimit + 1, false},
  };
  for (const auto& c : cases) {
    MemoryReader in(std::string(c.size, 'x'));
    auto text = read_standard_input(in);
    ASSERT_EQ(text.ok(), c.read) << c.name;
    if (c.read) {
      EXPECT_EQ(text->size(), c.size) << c.name;
    } else {
      EXPECT_EQ(text.error().to_string(), "standard input: file is larger than 64 MiB") << c.name;
      EXPECT_NE(text.error().cause<FileTooLarge>(), nullptr) << c.name;
    }
  }
}

}  // namespace
}  // namespace wick
