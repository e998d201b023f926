#include "workcopy/update_journal.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "workcopy/expected_content.h"

namespace wick {
namespace {

// The journal of an update that checks its targets carries what each held,
// for the command that completes it to check them as the writer would
// have; only digests of its own targets and a command's name are read.
TEST(UpdateJournalTest, TheJournalKeepsWhatTheTargetsHeld) {
  const UpdateJournal journal{
      "checkout of r2",
      ".stage-abc123",
      {"layers/a.toml"},
      {"layers/b.toml"},
      {{"layers/a.toml", ExpectedContent::of("a1")}, {"layers/b.toml", ExpectedContent::absent()}},
      "pull"};
  auto read = parse_update_journal(update_journal_text(journal));
  ASSERT_TRUE(read.ok()) << read.error().to_string();
  EXPECT_EQ(*read, journal);

  const std::string a1 = *ExpectedContent::of("a1").sha256;
  const std::string start = R"({"remove": ["layers/b.toml"], "stage": ".stage-abc123", "what": "x", )"
                            R"("write": ["layers/a.toml"])";
  struct Case {
    std::string name;
    std::string members;
  };
  const std::vector<Case> refused = {
      {"a path the journal does not switch", R"("expect": {"layers/c.toml": null}, "running": "pull")"},
      {"a digest of another form", R"("expect": {"layers/a.toml": ")" + a1.substr(1) + R"("}, "running": "pull")"},
      {"a digest in capitals", R"("expect": {"layers/a.toml": "A)" + a1.substr(1) + R"("}, "running": "pull")"},
      {"a digest that is a number", R"("expect": {"layers/a.toml": 7}, "running": "pull")"},
      {"no command", R"("expect": {"layers/a.toml": null})"},
      {"a command that is no word", R"("expect": {"layers/a.toml": null}, "running": "pull/../x")"},
      {"an empty command", R"("expect": {"layers/a.toml": null}, "running": "")"},
      {"a command that reads as an option", R"("expect": {"layers/a.toml": null}, "running": "-pull")"},
      {"targets not an object", R"("expect": ["layers/a.toml"], "running": "pull")"},
  };
  for (const Case& c : refused) {
    EXPECT_FALSE(parse_update_journal(start + ", " + c.members + "}").ok()) << c.name;
  }
  auto earlier = parse_update_journal(start + "}");
  ASSERT_TRUE(earlier.ok()) << earlier.error().to_string();
  EXPECT_EQ(earlier->expected, ExpectedTargets{});
}

}  // namespace
}  // namespace wick
