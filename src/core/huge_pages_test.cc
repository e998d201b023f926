#include "core/huge_pages.h"

#include <cstring>
#include <memory>

#include <gtest/gtest.h>

namespace wick {
namespace {

// Advice never changes what the memory holds, whatever the range (advice
// that drops pages would read back zeros).
TEST(AdviseHugePages, MemoryStaysUsable) {
  struct Case {
    const char* name;
    std::size_t size;
    std::size_t offset;
  } cases[] = {
      {"no whole huge page", 100 << 10, 0},
      {"several, unaligned start", 9 << 20, 123},
      {"empty", 0, 0},
  };
  for (const Case& c : cases) {
    const std::size_t total = c.size + c.offset + 1;
    auto buffer = std::make_unique<char[]>(total);
    std::memset(buffer.get(), 'x', total);
    advise_huge_pages(buffer.get() + c.offset, c.size);
    for (std::size_t i = 0; i < total; i += 4096) ASSERT_EQ(buffer[i], 'x') << c.name << " at " << i;
    EXPECT_EQ(buffer[total - 1], 'x') << c.name;
  }
}

}  // namespace
}  // namespace wick
