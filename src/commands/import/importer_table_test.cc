#include "commands/import/importer_table.h"

#include <set>
#include <string_view>

#include <gtest/gtest.h>

namespace wick {
namespace {

// Every importer the family reads from its table runs its hooks, and is
// found by its subcommand alone.
TEST(ImporterTable, EveryImporterHasItsHooksAndIsFoundByName) {
  std::set<std::string_view> names;
  for (const ImporterRow& row : importers()) {
    EXPECT_TRUE(names.insert(row.name).second) << row.name;
    EXPECT_FALSE(row.about.empty()) << row.name;
    EXPECT_FALSE(row.input.id.empty() || row.input.value_name.empty() || row.input.help.empty()) << row.name;
    EXPECT_TRUE(row.options && row.read) << row.name;
    EXPECT_EQ(find_importer(row.name), &row) << row.name;
  }
  EXPECT_EQ(find_importer("import"), nullptr);
}

}  // namespace
}  // namespace wick
