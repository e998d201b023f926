/*
 * Checks id_refusal and is_object_id against one table, so that the two stay exact opposites: a
 * text is an id when it has no refusal.
 */
#include "core/object_id.h"

#include <gtest/gtest.h>

namespace wick {
namespace {

TEST(ObjectId, ATextThatNamesAnObject) {
  struct Case {
    std::string text;
    std::optional<std::string> refusal;
  };
  // Only the whole texts "." and ".." are path steps; "..." and ".hidden" are ordinary ids.
  const Case cases[] = {
      {"cs-1", std::nullopt},
      {"...", std::nullopt},
      {".hidden", std::nullopt},
      {"a/..", std::nullopt},  // one segment, encoded whole
      {"", "no id"},
      {".", "the id \".\", which names no object"},
      {"..", "the id \"..\", which names no object"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(id_refusal(c.text), c.refusal) << c.text;
    EXPECT_EQ(is_object_id(c.text), !c.refusal.has_value()) << c.text;
  }
}

}  // namespace
}  // namespace wick
