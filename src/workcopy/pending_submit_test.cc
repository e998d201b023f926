/*
 * Runs the record's life against real files: a text written by hand stands for what an earlier run
 * left, then begin_pending_submit and clear_pending_submit act on it. The first test covers which
 * key is chosen, the second the exact text written.
 */
#include "workcopy/pending_submit.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "workcopy/file_system.h"
#include "workcopy/testing/scratch_dir.h"
#include "workcopy/working_copy.h"

namespace wick {
namespace {

using testing::ScratchDir;

constexpr const char* kTarget = "/api/v1/change-sets";

// `replaces` goes in as raw JSON, so callers pass null or a string with its own quotes. The key is
// not escaped either, so escapes in it reach the parser.
std::string record(const std::string& key, const std::string& replaces, const std::string& target = kTarget) {
  return "{\"idempotency_key\": \"" + key + "\", \"replaces\": " + replaces + ", \"target\": \"" + target + "\"}";
}

TEST(PendingSubmitTest, TheRecordedKeyIsSentAgainUntilAnswered) {
  struct Case {
    std::string name;
    std::optional<std::string> recorded;  // the file's text
    std::optional<std::string> base_cs;   // the change set base.json records
    std::string key;                      // the key to send
    bool repeated;
  };
  // The answered cases differ from the repeated ones only in base.json naming an id other than the
  // one to be replaced. In the last case the JSON is valid, but the decoded key holds a line break
  // and is refused.
  const std::vector<Case> cases = {
      {"nothing recorded", std::nullopt, std::nullopt, "fresh", false},
      {"recorded, nothing in base.json", record("k1", "null"), std::nullopt, "k1", true},
      {"recorded to replace the merged one", record("k1", "\"cs-old\""), "cs-old", "k1", true},
      {"the merged one dropped since", record("k1", "\"cs-old\""), std::nullopt, "k1", true},
      {"answered and recorded in base.json", record("k1", "\"cs-old\""), "cs-new", "fresh", false},
      {"answered, base.json had none", record("k1", "null"), "cs-new", "fresh", false},
      {"another target", record("k1", "null", "/api/v1/other"), std::nullopt, "fresh", false},
      {"damaged", "{\"idempotency_key\": 7}", std::nullopt, "fresh", false},
      {"a key unfit for a header", record("k1\\r\\nx-other: 1", "null"), std::nullopt, "fresh", false},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    WorkingCopy wc{dir.path(), BaseInfo{3, std::nullopt}};
    // Only the id takes part in the choice; the number and the state are filler.
    if (c.base_cs) wc.base.change_set = ChangeSetRef{*c.base_cs, 1, "merged"};
    if (c.recorded) dir.write(".glimmerwick/submit.json", *c.recorded);
    auto pending = begin_pending_submit(wc, kTarget, "fresh", real_file_system());
    ASSERT_TRUE(pending.ok()) << c.name << ": " << pending.error().to_string();
    EXPECT_EQ(pending->idempotency_key, c.key) << c.name;
    EXPECT_EQ(pending->repeated, c.repeated) << c.name;
    // Whatever is sent is what the file holds, for the next run.
    auto again = begin_pending_submit(wc, kTarget, "other", real_file_system());
    ASSERT_TRUE(again.ok()) << c.name;
    // The second call offers "other", so getting the first key back proves that it was on disk.
    // `repeated` is now true even for a key the first call made, since this time it was read from
    // the file.
    EXPECT_EQ(again->idempotency_key, c.key) << c.name;
    EXPECT_TRUE(again->repeated) << c.name;

    ASSERT_TRUE(clear_pending_submit(wc, real_file_system()).ok());
    EXPECT_FALSE(dir.exists(".glimmerwick/submit.json")) << c.name;
    // The file is already gone, and clearing again must still succeed.
    EXPECT_TRUE(clear_pending_submit(wc, real_file_system()).ok()) << c.name;
  }
}

TEST(PendingSubmitTest, TheRecordNamesKeyReplacedChangeSetAndTarget) {
  ScratchDir dir;
  // The space in the id shows that `replaces` is not held to the characters allowed in a key.
  WorkingCopy wc{dir.path(), BaseInfo{3, ChangeSetRef{"cs 1", 9, "closed"}}};
  ASSERT_TRUE(begin_pending_submit(wc, kTarget, "key-1", real_file_system()).ok());
  EXPECT_EQ(
      dir.read(".glimmerwick/submit.json"),
      "{\n  \"idempotency_key\": \"key-1\",\n  \"replaces\": \"cs 1\",\n  \"target\": \"/api/v1/change-sets\"\n}\n");
}

}  // namespace
}  // namespace wick
