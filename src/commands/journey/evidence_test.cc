/*
 * Checks the half of evidence handling that sends no request and writes no file: naming, reading
 * the index and planning. Each test is a table of JSON texts run through the functions, with the
 * input or the case's name shown on failure. The naming test reads its index through
 * evidence_index, as the plan does, so a row covers the whole way from an item to its name.
 */
#include "commands/journey/evidence.h"

#include <cstdint>
#include <optional>

#include <gtest/gtest.h>

#include "core/json.h"

namespace wick {
namespace {

TEST(EvidenceFileName, IndexKindAndExtension) {
  struct Case {
    const char* item;
    const char* want;
  };
  const std::vector<Case> cases = {
      {R"({"idx": 2, "kind": "screenshot", "media_type": "image/png"})", "2-screenshot.png"},
      {R"({"idx": 2, "media_type": "image/webp"})", "2-evidence.bin"},
      {R"({"idx": 0, "kind": "snapshot", "media_type": "text/html"})", "0-snapshot.html"},
      {R"({"idx": -3, "kind": "a", "media_type": "application/json"})", "-3-a.json"},
      {R"({"idx": 0, "kind": "a", "media_type": "image/jpeg"})", "0-a.jpg"},
      {R"({"idx": 0, "kind": "a", "media_type": "Image/PNG"})", "0-a.bin"},
      {R"({"idx": 1, "kind": "a", "media_type": "image/png; q=1"})", "1-a.bin"},
      {R"({"idx": 1, "kind": "../../etc/passwd"})", "1-passwd.bin"},
      {R"({"idx": 1, "kind": "x/../y"})", "1-y.bin"},
      {R"({"idx": 1, "kind": "a/."})", "1-a.bin"},
      {R"({"idx": 1, "kind": ".."})", "1-evidence.bin"},
      {R"({"idx": 1, "kind": "."})", "1-evidence.bin"},
      {R"({"idx": 1, "kind": ""})", "1-evidence.bin"},
      {R"({"idx": 1, "kind": "/"})", "1-evidence.bin"},
      {R"({"idx": 1, "kind": 7})", "1-evidence.bin"},
      // A server's kind holds nothing a terminal or a shell acts on, and
      // hides no file.
      {R"({"idx": 1, "kind": "a\nb\rc"})", "1-a_b_c.bin"},
      {R"({"idx": 1, "kind": "\"q'$(id)`"})", "1-_q___id__.bin"},
      {R"({"idx": 1, "kind": "\u001b[2J\u001b]52;c;aGk=\u0007"})", "1-__2J__52_c_aGk__.bin"},
      {R"({"idx": 1, "kind": "\u009bx"})", "1-__x.bin"},
      {R"({"idx": 1, "kind": ".bashrc"})", "1-evidence.bin"},
      {R"({"idx": 1, "kind": "a/.hidden"})", "1-evidence.bin"},
      {R"({"idx": 1, "kind": "C:\\x\\.profile"})", "1-C__x_.profile.bin"},
  };
  for (const Case& c : cases) {
    const Json item = Json::parse(c.item);
    EXPECT_EQ(evidence_file_name(evidence_index(item), item), c.want) << c.item;
  }
}

// An item is downloaded by its index: its integer `idx`, or 0 without one.
TEST(EvidenceIndex, AnIntegerIdxOrZero) {
  struct Case {
    const char* item;
    std::int64_t index;
  };
  // 9223372036854775807 is the largest signed 64-bit value and is kept; one more does not fit and
  // gives 0 instead of wrapping to a negative index. 2.0 gives 0 as well: it parses as a
  // floating-point number, whole or not.
  const std::vector<Case> cases = {
      {R"({"idx": 2})", 2},
      {R"({"idx": 0})", 0},
      {R"({"idx": -3})", -3},
      {R"({"idx": 9223372036854775807})", INT64_MAX},
      {R"({"idx": -9223372036854775808})", INT64_MIN},
      {R"({"idx": 9223372036854775808})", 0},
      {R"({"idx": 1.5})", 0},
      {R"({"idx": 2.0})", 0},
      {R"({"idx": "4"})", 0},
      {R"({"idx": null})", 0},
      {R"({"kind": "snapshot"})", 0},
      {R"("not an object")", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(evidence_index(Json::parse(c.item)), c.index) << c.item;
}

// Each index is downloaded once, by the first item that has it; a later
// item on the same index is set aside, never written under its own name
// with the first one's bytes.
TEST(EvidencePlan, EachIndexOnceLaterOnesSetAside) {
  struct Case {
    const char* name;
    const char* evidence;
    std::vector<std::pair<std::int64_t, std::string>> downloads;  // index, file name
    std::vector<std::pair<std::size_t, std::int64_t>> taken;      // item, index
  };
  // In the second case the text "1" is no integer, so that item falls to index 0, which the first
  // item has taken, while the number 1 is still free for the third. In the fourth case the repeats
  // at positions 1, 3 and 4 are set aside with indexes 1, 1 and 5, whatever their kind.
  const std::vector<Case> cases = {
      {"distinct indexes, in order",
       R"([{"idx": 2, "kind": "shot", "media_type": "image/png"}, {"idx": 0, "kind": "dom"}])",
       {{2, "2-shot.png"}, {0, "0-dom.bin"}},
       {}},
      {"items without an idx are index 0: the first is fetched, the second set aside",
       R"([{"kind": "a"}, {"idx": "1", "kind": "b"}, {"idx": 1, "kind": "c"}])",
       {{0, "0-a.bin"}, {1, "1-c.bin"}},
       {{1, 0}}},
      {"an item without an idx after index 0",
       R"([{"idx": 0, "kind": "a"}, {"kind": "b"}])",
       {{0, "0-a.bin"}},
       {{1, 0}}},
      {"the same index under another kind",
       R"([{"idx": 1, "kind": "dom"}, {"idx": 1, "kind": "x/dom"}, {"idx": 5},
         {"idx": 1}, {"idx": 5}])",
       {{1, "1-dom.bin"}, {5, "5-evidence.bin"}},
       {{1, 1}, {3, 1}, {4, 5}}},
      {"items that are no object are index 0 too",
       R"([7, null, {"idx": 0}])",
       {{0, "0-evidence.bin"}},
       {{1, 0}, {2, 0}}},
      {"no array: nothing", R"({"idx": 1})", {}, {}},
  };
  for (const Case& c : cases) {
    const EvidencePlan plan = plan_evidence(Json::parse(c.evidence));
    // The plan is reduced to pairs because EvidenceDownload defines no equality. Downloads are
    // compared by index and name, items set aside by position and index, so the name of one set
    // aside is not checked.
    std::vector<std::pair<std::int64_t, std::string>> downloads;
    for (const EvidenceDownload& d : plan.downloads) downloads.emplace_back(d.index, d.file_name);
    std::vector<std::pair<std::size_t, std::int64_t>> taken;
    for (const EvidenceDownload& d : plan.taken) taken.emplace_back(d.item, d.index);
    EXPECT_EQ(downloads, c.downloads) << c.name;
    EXPECT_EQ(taken, c.taken) << c.name;
  }
}

}  // namespace
}  // namespace wick
