#include "output/detail_block.h"

#include <gtest/gtest.h>

namespace wick {
namespace {

TEST(DetailBlock, Layouts) {
  const std::vector<DetailPair> three{{"name", "web"}, {"state", "ok"}, {"created", "2024-05-01T12:34:56Z"}};
  EXPECT_EQ(format_fields(three), "name:    web\nstate:   ok\ncreated: 2024-05-01T12:34:56Z\n");
  EXPECT_EQ(format_fields({{"id", "7"}}), "id: 7\n");
  EXPECT_EQ(format_fields({}), "");
  EXPECT_EQ(format_aligned_fields({{"id", "7"}}, 5), "id:    7\n");
  // Further lines of a multi-line value are not indented; an empty value
  // still follows its space.
  EXPECT_EQ(format_fields({{"note", "a\nb"}, {"x", ""}}), "note: a\nb\nx:    \n");
}

TEST(DetailBlock, WriteAppendsToTheText) {
  std::string out = "head\n";
  write_aligned_fields(std::vector<DetailPair>{{"ab", "1"}, {"c", "2"}}, 2, out);
  EXPECT_EQ(out, "head\nab: 1\nc:  2\n");
}

}  // namespace
}  // namespace wick
