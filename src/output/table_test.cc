/*
 * Checks the layout of tables from three sides: from JSON records through table_of_items, from
 * ready cells through format_table, and from rows gathered in a TableText. The first two are
 * compared with literal text. TableText is compared with format_table instead, so the literal
 * layout cases are what its expected output rests on.
 */
#include "output/table.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/json.h"
#include "output/testing/memory_streams.h"

namespace wick {
namespace {

constexpr Column kNameKindColumns[] = {{"NAME", "name"}, {"KIND", "kind"}};

TEST(TableOfItems, RowsOnlyFromAnArray) {
  struct Case {
    const char* name;
    const char* items;
    const char* table;
  };
  // "longer" has 6 characters, so KIND starts after 6 + 2 = 8 of them. A record without the
  // member, or an item that is no object, still gets a row, with "-" in its cells; a value that is
  // not an array leaves the header alone.
  const Case cases[] = {
      {"widest cell sets the width", R"([{"name":"a","kind":"x"},{"name":"longer"}])",
       "NAME    KIND\na       x\nlonger  -\n"},
      {"no items member", "null", "NAME  KIND\n"},
      {"items is an object", R"({"name":"a"})", "NAME  KIND\n"},
      {"empty array", "[]", "NAME  KIND\n"},
      {"items that are no objects", R"(["s",5])", "NAME  KIND\n-     -\n-     -\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(table_of_items(Json::parse(c.items), kNameKindColumns), c.table) << c.name;
  }
}

TEST(TableOfItems, TimestampColumnsByFieldSuffix) {
  // The field "at" lacks the underscore of "_at", so its value is shown as it stands, fraction
  // included, while created_at loses its ".7". A pointer such as "/status/updated_at" is matched
  // by its ending too.
  constexpr Column columns[] = {{"CREATED", "created_at"}, {"UPDATED", "/status/updated_at"}, {"AT", "at"}};
  Json items = Json::parse(
      R"([{"created_at":"2024-05-01T12:34:56.7Z","status":{"updated_at":"2024-05-02T01:02:03+01:00"},"at":"2024-05-01T12:34:56.7Z"}])");
  EXPECT_EQ(table_of_items(items, columns),
            "CREATED               UPDATED               AT\n"
            "2024-05-01T12:34:56Z  2024-05-02T01:02:03Z  2024-05-01T12:34:56.7Z\n");
}

TEST(FormatTable, Layout) {
  struct Case {
    const char* name;
    std::vector<std::string> headers;
    std::vector<TableRow> rows;
    const char* table;
  };
  // Padding is held back until a cell with text follows. For "x", "", "z" under one-character
  // headers, 2 spaces are due after "x" and 1 + 2 more after the empty cell, so 5 stand before
  // "z"; with nothing after "x", none are written.
  const Case cases[] = {
      {"header wider than its cells", {"STATE", "X"}, {{"ok", "1"}}, "STATE  X\nok     1\n"},
      {"width in characters, not bytes",
       {"N", "X"},
       {{"\u00e9\u00e9", "1"}, {"ab", "2"}},
       "N   X\n\u00e9\u00e9  1\nab  2\n"},
      {"last column unpadded", {"A", "LONGHEADER"}, {{"x", "y"}}, "A  LONGHEADER\nx  y\n"},
      {"last cell loses its trailing spaces", {"A", "B"}, {{"x", "y  "}}, "A  B\nx  y\n"},
      {"middle cell keeps its own spaces", {"A", "B"}, {{"x ", "y"}}, "A   B\nx   y\n"},
      {"trailing Unicode white space trimmed", {"A", "B"}, {{"x", "y\u3000\t"}}, "A  B\nx  y\n"},
      {"empty last cells leave no padding", {"A", "B"}, {{"x", ""}}, "A  B\nx\n"},
      {"an empty middle cell keeps its padding", {"A", "B", "C"}, {{"x", "", "z"}}, "A  B  C\nx     z\n"},
      {"a cell's own trailing spaces go when only empty cells follow",
       {"A", "B", "C"},
       {{"x  ", "", ""}, {"y", "b", ""}},
       "A    B  C\nx\ny    b\n"},
      {"cells past the headers widen nothing", {"A"}, {{"x", "long-extra", "z"}}, "A\nx  long-extra  z\n"},
      {"no rows", {"NAME", "KIND"}, {}, "NAME  KIND\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_table(c.headers, c.rows), c.table) << c.name;
}

// TableText lays out what format_table lays out, whatever the cells: wide
// characters, empty cells, rows of other lengths than the headers, and
// rows dropped by a rollback.
TEST(TableText, LaysOutAsFormatTable) {
  const std::vector<std::string> headers = {"NAME", "É", "LAST"};
  // The lengths are stored as varints: "日本語" is kept as 9 bytes and 6 fewer characters, one byte
  // each, while 70,000 needs three. The row without cells is stored as a bare count of 0 and must
  // still give an empty line.
  const std::vector<TableRow> rows = {
      {"web-1", "x", "z"},
      {"", "", ""},
      {"naïve", "日本語", "-"},
      {"short"},
      {"a", "b", "c", "past the headers", "more"},
      {},
      {std::string(70'000, 'w'), "larger than a block"},
  };
  TableText table(headers);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    table.add_row(rows[i]);
    // A page that was read again: its rows come twice, the first time
    // dropped.
    const TableText::Mark mark = table.mark();
    // Left behind, this row would show twice over: as an extra line, and as a second column of 23
    // characters where the widest kept cell has 19.
    table.add_row({"dropped", "dropped dropped dropped"});
    table.rollback(mark);
  }
  MemoryWriter out;
  ASSERT_TRUE(table.write_to(out).ok());
  EXPECT_EQ(out.text(), format_table(headers, rows));
}

TEST(TableText, LongTablesGoOutInSeveralWrites) {
  TableText table({"NAME"});
  std::vector<TableRow> rows;
  // The lines come to about 209 kB, more than one buffer holds.
  for (int i = 0; i < 20'000; ++i) rows.push_back({"host-" + std::to_string(i)});
  for (const TableRow& row : rows) table.add_row(row);
  MemoryWriter out;
  ASSERT_TRUE(table.write_to(out).ok());
  EXPECT_EQ(out.text(), format_table({"NAME"}, rows));
  EXPECT_GT(out.writes(), 1);

  MemoryWriter failing;
  failing.fail_writes();
  // After a failed row, write_to lays out no further ones and returns that status without calling
  // finish.
  EXPECT_FALSE(table.write_to(failing).ok());
}

}  // namespace
}  // namespace wick
