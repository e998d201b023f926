/*
 * Checks the order in which change_set_or_current settles on a change set. Each test passes a
 * lambda as the lookup, so no working copy is read; the lambda notes that it was called or with
 * which path, or returns a fixed outcome, and the test then looks at the text or the error that
 * comes back.
 */
#include "output/current_change_set.h"

#include <gtest/gtest.h>

#include "api/usage_error.h"
#include "output/testing/memory_streams.h"

namespace wick {
namespace {

TEST(ChangeSetOrCurrent, GivenTextWinsWithoutLookingUp) {
  TestContext t;
  bool looked = false;
  auto got = change_set_or_current(t.ctx, std::string("CS-abc"), [&](const std::filesystem::path&) {
    looked = true;
    return Result<std::optional<ChangeSetRef>>(std::nullopt);
  });
  ASSERT_TRUE(got);
  EXPECT_EQ(*got, "CS-abc");
  EXPECT_FALSE(looked);
}

// A negative number shows that the text is the plain decimal with its sign: -42 becomes "-42",
// without a "CS-" prefix.
TEST(ChangeSetOrCurrent, RecordedNumberFromTheWorkingDirectory) {
  TestContext t;
  t.ctx.cwd = "/work/copy/layers";
  std::filesystem::path asked;
  auto got = change_set_or_current(t.ctx, std::nullopt, [&](const std::filesystem::path& start) {
    asked = start;
    return Result<std::optional<ChangeSetRef>>(ChangeSetRef{"id-1", -42, "merged"});
  });
  ASSERT_TRUE(got);
  EXPECT_EQ(*got, "-42");
  EXPECT_EQ(asked, "/work/copy/layers");
}

TEST(ChangeSetOrCurrent, NothingRecordedIsAUsageError) {
  TestContext t;
  auto got = change_set_or_current(t.ctx, std::nullopt, [](const std::filesystem::path&) {
    return Result<std::optional<ChangeSetRef>>(std::nullopt);
  });
  ASSERT_FALSE(got);
  EXPECT_NE(got.error().cause<UsageError>(), nullptr);
  EXPECT_EQ(got.error().to_string(), "no change set given and the working copy has none");
}

// The null UsageError cause separates a failed read from a working copy that records nothing.
TEST(ChangeSetOrCurrent, ReadFailurePassesThroughUnchanged) {
  TestContext t;
  auto got = change_set_or_current(t.ctx, std::nullopt, [](const std::filesystem::path&) {
    return Result<std::optional<ChangeSetRef>>(Error("bad json").context("reading /x/.glimmerwick/base.json"));
  });
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error().cause<UsageError>(), nullptr);
  EXPECT_EQ(got.error().to_string(), "reading /x/.glimmerwick/base.json: bad json");
}

}  // namespace
}  // namespace wick
