/*
 * Checks that a UsageError stays findable by its type under added context, with its own message
 * unchanged while the full text gains the context as a prefix.
 */
#include "grammar/usage_error.h"

#include <gtest/gtest.h>

#include "grammar/parse_error.h"

namespace wick {
namespace {

TEST(UsageErrorTest, FoundUnderContextAndKeepsItsText) {
  Error error = usage_error("--since needs a duration").context("reading the arguments");
  ASSERT_NE(error.cause<UsageError>(), nullptr);
  EXPECT_EQ(error.cause<ParseError>(), nullptr);
  EXPECT_EQ(error.cause<UsageError>()->message(), "--since needs a duration");
  EXPECT_EQ(error.to_string(), "reading the arguments: --since needs a duration");
}

}  // namespace
}  // namespace wick
