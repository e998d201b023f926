/*
 * Compares what a TableStream writes with the text format_table builds from the same rows, then
 * checks how many writes a long table takes and how a failed one is reported. The widths are
 * measured over all rows before the stream is made, because it lays out each line at once and
 * cannot widen a column later.
 */
#include "output/table_stream.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "core/unicode.h"
#include "output/table.h"
#include "output/testing/memory_streams.h"

namespace wick {
namespace {

// The widths format_table finds for these rows.
std::vector<std::size_t> widths_of(const std::vector<std::string>& headers, const std::vector<TableRow>& rows) {
  std::vector<std::size_t> widths = header_widths(headers);
  for (const TableRow& row : rows) {
    // Cells past the last header are left out, since they have no width to widen.
    for (std::size_t i = 0; i < row.size() && i < widths.size(); ++i) {
      widths[i] = std::max(widths[i], char_count(row[i]));
    }
  }
  return widths;
}

Status stream_row(TableStream& table, const TableRow& row) {
  const std::vector<std::string_view> cells(row.begin(), row.end());
  return table.row(cells);
}

// The streamed table is format_table's, byte for byte, however many times
// its buffer is written out on the way.
TEST(TableStream, WritesTheBytesOfFormatTable) {
  std::vector<TableRow> many;
  // A line takes 60 bytes: 9 for the name, 41 for the second column, 7 for the empty one, 2 for
  // "é" and the line feed. All 5000 make about 300 kB, several buffers' worth.
  for (int i = 0; i < 5000; ++i) many.push_back({"row" + std::to_string(i), std::string(i % 40, 'x'), "", "é"});
  struct Case {
    const char* name;
    std::vector<std::string> headers;
    std::vector<TableRow> rows;
  };
  const std::vector<Case> cases = {
      {"no rows", {"NAME", "OID"}, {}},
      {"empty cells, trailing ones trimmed", {"A", "B", "C"}, {{"", "b", ""}, {"a", "", ""}, {"", "", ""}}},
      {"characters wider than bytes", {"NAME", "UNITS"}, {{"müller", "°C"}, {"x", "µs"}}},
      {"cells past the last header", {"A"}, {{"a", "extra", "more"}}},
      {"thousands of lines, written out in pieces", {"NAME", "TEXT", "EMPTY", "LAST"}, many},
  };
  for (const Case& c : cases) {
    MemoryWriter out;
    TableStream table(out, widths_of(c.headers, c.rows));
    ASSERT_TRUE(stream_row(table, c.headers)) << c.name;
    for (const TableRow& row : c.rows) ASSERT_TRUE(stream_row(table, row)) << c.name;
    ASSERT_TRUE(table.finish()) << c.name;
    EXPECT_EQ(out.text(), format_table(c.headers, c.rows)) << c.name;
  }
}

TEST(TableStream, LongTableGoesOutInBoundedPiecesAndReportsAFailedWrite) {
  std::vector<std::string_view> cells = {"a name of some length", "1.3.6.1.2.1.2.2.1.1", "column"};
  MemoryWriter out;
  // The last cell is not padded to 10, so a line is 32 + 32 + 6 + 1 = 71 bytes.
  TableStream table(out, {30, 30, 10});
  for (int i = 0; i < 10000; ++i) ASSERT_TRUE(table.row(cells));
  ASSERT_TRUE(table.finish());
  // About 700 kB in pieces of about 64 KiB.
  EXPECT_GT(out.writes(), 8);
  EXPECT_LT(out.writes(), 16);

  MemoryWriter full;
  full.fail_writes();
  TableStream refused(full, {30, 30, 10});
  Status written;
  // Rows are only buffered at first, so the failure appears once the buffer is written out; the
  // loop stops there and keeps that status.
  for (int i = 0; i < 10000 && written; ++i) written = refused.row(cells);
  ASSERT_FALSE(written);
  EXPECT_NE(written.error().to_string().find("No space left on device"), std::string::npos);
}

}  // namespace
}  // namespace wick
