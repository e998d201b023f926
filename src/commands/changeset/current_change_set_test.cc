/*
 * Runs change_set_or_current against working copies built in temporary directories. The tests
 * separate three outcomes: text to use, a usage error when nothing is recorded, and a reading
 * error when base.json is malformed.
 */
#include "commands/changeset/current_change_set.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "commands/testing/test_context.h"
#include "core/json.h"
#include "core/testing/temp_dir.h"
#include "grammar/usage_error.h"

namespace wick {
namespace {

namespace fs = std::filesystem;

// A working copy at `dir`/wc whose base.json is `base_json`, with a
// directory below its root to start from.
fs::path working_copy_with(const TempDir& dir, const std::string& base_json) {
  const fs::path root = dir.path() / "wc";
  fs::create_directories(root / ".glimmerwick");
  // The directory below the root lets a test start deeper than the one holding .glimmerwick.
  fs::create_directories(root / "layers/deep");
  write_test_file(root / ".glimmerwick/base.json", base_json);
  return root;
}

TEST(ChangeSetOrCurrent, TheGivenTextOrTheRecordedNumber) {
  struct Case {
    const char* name;
    const char* base_json;  // nullptr: no working copy at all
    std::optional<std::string> given;
    std::string want;
  };
  // The recorded number comes back as plain decimal text with no range check, so -42 gives "-42".
  // Neither a merged state nor an empty id keeps the number from being used.
  const Case cases[] = {
      {"given text wins over the record, as typed", R"({"revision": 4, "change_set": {"id": "cs-1", "number": 7}})",
       "CS-abc", "CS-abc"},
      {"given text needs no working copy", nullptr, "12", "12"},
      {"the recorded number, whatever its state",
       R"({"revision": 4, "change_set": {"id": "cs-1", "number": -42, "state": "merged"}})", std::nullopt, "-42"},
      {"a record without an id still names its number", R"({"revision": 4, "change_set": {"id": "", "number": 9}})",
       std::nullopt, "9"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    TestContext t;
    // Starting in layers/deep makes the lookup climb two levels to the root.
    t.ctx.cwd = c.base_json ? working_copy_with(dir, c.base_json) / "layers/deep" : dir.path();
    auto got = change_set_or_current(t.ctx, c.given);
    ASSERT_TRUE(got) << c.name << ": " << got.error().to_string();
    EXPECT_EQ(*got, c.want) << c.name;
  }
}

TEST(ChangeSetOrCurrent, NothingRecordedIsAUsageError) {
  // The cast gives the null the same type as the string literals; a bare nullptr would leave the
  // list without a common element type.
  for (const char* base_json :
       {static_cast<const char*>(nullptr), R"({"revision": 4})", R"({"revision": 4, "change_set": null})"}) {
    TempDir dir;
    TestContext t;
    t.ctx.cwd = base_json ? working_copy_with(dir, base_json) : dir.path();
    auto got = change_set_or_current(t.ctx, std::nullopt);
    ASSERT_FALSE(got) << (base_json ? base_json : "no working copy");
    EXPECT_NE(got.error().cause<UsageError>(), nullptr);
    EXPECT_EQ(got.error().to_string(), "no change set given and the working copy has none");
  }
}

TEST(ChangeSetOrCurrent, AnUnreadableRecordIsItsOwnError) {
  TempDir dir;
  TestContext t;
  // The change set has a numeric id and no number, so the record is malformed, which must not pass
  // for an absent one.
  const fs::path root = working_copy_with(dir, R"({"revision": 4, "change_set": {"id": 5}})");
  t.ctx.cwd = root;
  auto got = change_set_or_current(t.ctx, std::nullopt);
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error().cause<UsageError>(), nullptr);
  EXPECT_TRUE(got.error().to_string().starts_with("reading " + (root / ".glimmerwick/base.json").string()))
      << got.error().to_string();
}

}  // namespace
}  // namespace wick
