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

// The mounts a journal lists send a staging directory of its own into
// each: only directories above its own targets are read, each once.
TEST(UpdateJournalTest, TheJournalNamesOnlyMountsAboveItsTargets) {
  UpdateJournal journal{
      "import of 2 file(s)", ".stage-abc123", {"layers/a.toml", "routes/deep/b.toml"}, {"layers/old/c.toml"}};
  journal.mounts = {"layers", "layers/old", "routes/deep"};
  auto read = parse_update_journal(update_journal_text(journal));
  ASSERT_TRUE(read.ok()) << read.error().to_string();
  EXPECT_EQ(*read, journal);
  // None listed: the member is left out, as journals of earlier versions
  // have it.
  journal.mounts.clear();
  EXPECT_EQ(update_journal_text(journal).find("mounts"), std::string::npos);

  const std::string start = R"({"remove": ["layers/old/c.toml"], "stage": ".stage-abc123", "what": "x", )"
                            R"("write": ["layers/a.toml"], )";
  struct Case {
    std::string name;
    std::string mounts;
  };
  const std::vector<Case> refused = {
      {"a directory above no target", R"(["routes"])"},
      {"a target itself", R"(["layers/a.toml"])"},
      {"the start of a target's directory's name", R"(["lay"])"},
      {"the working copy itself", R"([""])"},
      {"a path leading out", R"(["../layers"])"},
      {"a mount twice", R"(["layers", "layers"])"},
      {"mounts out of order", R"(["layers/old", "layers"])"},
      {"no mount", R"([])"},
      {"a mount that is no text", R"([7])"},
      {"mounts not a list", R"("layers")"},
  };
  for (const Case& c : refused) {
    EXPECT_FALSE(parse_update_journal(start + R"("mounts": )" + c.mounts + "}").ok()) << c.name;
  }
}

}  // namespace
}  // namespace wick
