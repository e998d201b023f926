#include "spec/toml_tree.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

namespace wick {
namespace {

// The parse runs on a thread of its own; an exception there must reach the
// caller (and the program's last-resort handler) instead of aborting.
TEST(VisitParsedToml, ExceptionsReachTheCaller) {
  const auto ignore_table = [](const toml::table&) {};
  const auto ignore_syntax = [](const TomlSyntaxError&) {};
  EXPECT_THROW(visit_parsed_toml(
                   "a = 1\n", [](const toml::table&) { throw std::bad_alloc(); }, ignore_syntax),
               std::bad_alloc);
  EXPECT_THROW(visit_parsed_toml(
                   "a = \n", ignore_table, [](const TomlSyntaxError&) { throw std::runtime_error("refused"); }),
               std::runtime_error);
  bool visited = false;
  visit_parsed_toml("a = 1\n", [&](const toml::table& root) { visited = root.contains("a"); }, ignore_syntax);
  EXPECT_TRUE(visited);
}

}  // namespace
}  // namespace wick
