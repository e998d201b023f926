#include "output/output_batches.h"

#include <string>

#include <gtest/gtest.h>

#include "output/testing/memory_streams.h"

namespace wick {
namespace {

// Small pieces gather into one write; a piece of a batch or more goes out
// on its own, after what gathered before it, so that the bytes keep their
// order.
TEST(OutputBatches, GathersSmallPiecesAndWritesLargeOnesAsTheyAre) {
  const std::string large(std::size_t{100} << 10, 'L');
  struct Case {
    const char* name;
    std::vector<std::string> pieces;
    int writes;
  };
  const Case cases[] = {
      {"nothing", {}, 0},
      {"small pieces: one write at the end", {"a", "bc", "d"}, 1},
      {"a large piece between small ones", {"a", large, "b"}, 3},
      {"a large piece first", {large, "b"}, 2},
      {"many small pieces: a write per batch", std::vector<std::string>(2000, std::string(100, 's')), 4},
  };
  for (const Case& c : cases) {
    MemoryWriter out;
    OutputBatches batches(out);
    std::string all;
    for (const std::string& piece : c.pieces) {
      ASSERT_TRUE(batches.add(piece)) << c.name;
      all += piece;
    }
    ASSERT_TRUE(batches.finish()) << c.name;
    EXPECT_EQ(out.text(), all) << c.name;
    EXPECT_EQ(out.writes(), c.writes) << c.name;
  }
}

TEST(OutputBatches, AFailedWriteIsReturned) {
  MemoryWriter full;
  full.fail_writes();
  OutputBatches batches(full);
  ASSERT_TRUE(batches.add("small"));
  const Status large = batches.add(std::string(std::size_t{100} << 10, 'L'));
  ASSERT_FALSE(large);
  EXPECT_NE(large.error().to_string().find("No space left on device"), std::string::npos);
}

}  // namespace
}  // namespace wick
