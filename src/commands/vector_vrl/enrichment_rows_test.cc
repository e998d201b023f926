/*
 * Checks the JSON and the comma-separated row readers against literal rows and error texts. The
 * text cases go through read_all, which calls csv_table_row until it yields nullopt or an error;
 * an error discards the rows gathered before it.
 */
#include "commands/vector_vrl/enrichment_rows.h"

#include <gtest/gtest.h>

#include "core/json.h"

namespace wick {
namespace {

TEST(EnrichmentRowsTest, JsonRows) {
  auto rows = json_table_rows(Json::parse(R"([{"a":1,"b":[true]},{}])"));
  ASSERT_TRUE(rows.ok());
  EXPECT_EQ(*rows, (std::vector<Json>{Json{{"a", 1}, {"b", {true}}}, Json::object()}));

  // The bad item sits between two objects, so one stray string has to fail the whole array.
  auto bad = json_table_rows(Json::parse(R"([{"a":1},"x",{}])"));
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error().to_string(), "a JSON table is an array of objects");
}

// Reads every row as the table reader does, stopping at the first error.
Result<std::vector<Json>> read_all(const std::vector<std::string>& columns, std::string_view lines) {
  std::vector<Json> rows;
  for (;;) {
    // rows.size() is taken before the new row is added, so it is the number of rows already read,
    // as the error's row number needs.
    WICK_ASSIGN(auto row, csv_table_row(columns, lines, rows.size()));
    if (!row) return rows;
    rows.push_back(std::move(*row));
  }
}

TEST(EnrichmentRowsTest, CsvRows) {
  const std::vector<std::string> host_role = {"host", "role"};
  struct Case {
    std::string name;
    std::vector<std::string> columns;
    std::string lines;
    std::vector<Json> rows;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"cells trimmed, CR dropped", host_role, "web1, db\r\n", {Json{{"host", "web1"}, {"role", "db"}}}, ""},
      {"blank lines skipped",
       host_role,
       "\n a,b \n\u3000\n\nc,d",
       {Json{{"host", "a"}, {"role", "b"}}, Json{{"host", "c"}, {"role", "d"}}},
       ""},
      {"quotes mean nothing", host_role, "\"a,b\"", {Json{{"host", "\"a"}, {"role", "b\""}}}, ""},
      {"empty cells", host_role, ",", {Json{{"host", ""}, {"role", ""}}}, ""},
      {"repeated column keeps the later cell", {"host", "host"}, "a,b", {Json{{"host", "b"}}}, ""},
      {"too few cells", host_role, "web1, db\nweb2\n", {}, "row 3: 1 cells for 2 columns"},
      {"blank lines do not move row numbers", host_role, "a,b\n\n\nc,d,e", {}, "row 3: 3 cells for 2 columns"},
      {"no lines", host_role, "", {}, ""},
  };
  for (const auto& c : cases) {
    auto got = read_all(c.columns, c.lines);
    if (c.error.empty()) {
      ASSERT_TRUE(got.ok()) << c.name << ": " << got.error().to_string();
      EXPECT_EQ(*got, c.rows) << c.name;
    } else {
      ASSERT_FALSE(got.ok()) << c.name;
      EXPECT_EQ(got.error().to_string(), c.error) << c.name;
    }
  }
}

}  // namespace
}  // namespace wick
