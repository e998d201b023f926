/*
 * Checks the order and content of the entries built from an overlay, and that entries already in
 * the vector are kept.
 */
#include "commands/changeset/shared/change_entries.h"

#include <gtest/gtest.h>

#include "core/json.h"

namespace wick {
namespace {

TEST(AppendChangeEntries, OneEntryPerFileInPathByteOrder) {
  // Bytes decide the order: B (0x42), a (0x61), b (0x62), then 0xC3. An empty file must stay ""
  // and not become the null of a deleted one.
  const Overlay changes{
      {"b.toml", "new = 1\n"},
      {"a/z.toml", std::nullopt},
      {"\xc3\xa9.toml", ""},
      {"B.toml", "upper\n"},
  };
  std::vector<Json> entries{Json("kept")};
  append_change_entries(changes, entries);
  EXPECT_EQ(Json(entries), Json::parse(R"([
      "kept",
      {"path": "B.toml", "content": "upper\n"},
      {"path": "a/z.toml", "content": null},
      {"path": "b.toml", "content": "new = 1\n"},
      {"path": "\u00e9.toml", "content": ""}])"));
}

TEST(AppendChangeEntries, NoChangesAppendNothing) {
  std::vector<Json> entries;
  append_change_entries({}, entries);
  EXPECT_TRUE(entries.empty());
}

}  // namespace
}  // namespace wick
