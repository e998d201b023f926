/*
 * Runs camel_to_snake over a table of names, including the empty one, a leading capital and a
 * capital after an underscore, and prints the input of a failing case.
 */
#include "spec/name_case.h"

#include <gtest/gtest.h>

namespace wick {
namespace {

TEST(CamelToSnake, Cases) {
  const struct {
    const char* name;
    const char* snake;
  } cases[] = {
      {"cpuUsage", "cpu_usage"},
      {"HTTPCode", "h_t_t_p_code"},
      {"Port", "port"},
      {"a_B", "a__b"},
      {"", ""},
      {"X", "x"},
      {"already_snake", "already_snake"},
      {"\xc3\x89t\xc3\xa9X", "\xc3\x89t\xc3\xa9_x"},  // a non-ASCII capital stays
  };
  for (const auto& c : cases) EXPECT_EQ(camel_to_snake(c.name), c.snake) << c.name;
}

}  // namespace
}  // namespace wick
