#include "core/text_store.h"

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace wick {
namespace {

// The views handed out keep their texts as more texts fill block after
// block, as a long text takes a block of its own between short ones, and
// when the store moves.
TEST(TextStore, ViewsOutliveGrowthLongTextsAndMoves) {
  TextStore store;
  std::vector<std::string> texts;
  for (int i = 0; i < 20000; ++i) {
    texts.push_back(std::string(static_cast<std::size_t>(i % 97 + 1), static_cast<char>('a' + i % 26)));
    if (i == 10000) texts.push_back(std::string(std::size_t{1} << 20, 'z'));
  }
  std::vector<std::string_view> views;
  for (const std::string& text : texts) views.push_back(store.keep(text));
  EXPECT_TRUE(store.keep("").empty());
  const TextStore moved = std::move(store);
  ASSERT_EQ(views.size(), texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i) {
    ASSERT_EQ(views[i], texts[i]) << i;
    EXPECT_NE(views[i].data(), texts[i].data()) << i;
  }
}

}  // namespace
}  // namespace wick
