/*
 * Checks the table and JSON rows built from one sample configuration, compared as plain values. No
 * configuration file is read and no command is run.
 */
#include "cli/context_command.h"

#include <gtest/gtest.h>

#include "core/json.h"

namespace wick {
namespace {

Config sample() {
  Config config;
  config.current = "b";
  // b goes in before a, so the expected order a, b shows the sorting and not the order of
  // insertion.
  config.contexts["b"] = Ctx{"https://b.example", "wkt_secret_b", "/ca.pem"};
  config.contexts["a"] = Ctx{"https://a.example", "wkt_secret_a", std::nullopt};
  return config;
}

TEST(ContextRows, TableMarksTheCurrentContextInNameOrder) {
  EXPECT_EQ(context_table_rows(sample()),
            (std::vector<TableRow>{{"", "a", "https://a.example"}, {"*", "b", "https://b.example"}}));
  Config gone = sample();
  gone.current = "c";
  for (const TableRow& row : context_table_rows(gone)) EXPECT_EQ(row[0], "");
}

TEST(ContextRows, JsonRowsHoldNoTokenOrCaFile) {
  auto rows = context_json_rows(sample());
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], (Json{{"current", false}, {"name", "a"}, {"server", "https://a.example"}}));
  EXPECT_EQ(rows[1], (Json{{"current", true}, {"name", "b"}, {"server", "https://b.example"}}));
}

}  // namespace
}  // namespace wick
