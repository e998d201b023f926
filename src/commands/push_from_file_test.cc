#include "commands/push_from_file.h"

#include <gtest/gtest.h>

namespace wick {
namespace {

TEST(PushContentType, ByTheLastExtensionOfTheFileName) {
  struct Case {
    const char* file;
    const char* type;
  };
  const Case cases[] = {
      {"records.csv", "text/csv"},
      {"RECORDS.CSV", "text/csv"},
      {"a.b.CsV", "text/csv"},
      {"dir.json/records.csv", "text/csv"},
      {"records.json", "application/json"},
      {"records.txt", "application/json"},
      {"records", "application/json"},
      {".csv", "application/json"},
      {"dir/.csv", "application/json"},
      {"..", "application/json"},
      {"records.csv.bak", "application/json"},
      {"records.csvx", "application/json"},
      {"dir.csv/records", "application/json"},
  };
  for (const Case& c : cases) EXPECT_EQ(push_content_type(c.file), c.type) << c.file;
}

}  // namespace
}  // namespace wick
