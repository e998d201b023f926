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
    EXPECT_EQ(evidence_file_name(evidence_index(item).value(), item), c.want) << c.item;
  }
}

// An item is downloaded by its index and named after it: one without an
// integer `idx` has none, rather than another item's.
TEST(EvidenceIndex, OnlyAnIntegerIdx) {
  struct Case {
    const char* item;
    std::optional<std::int64_t> index;
  };
  const std::vector<Case> cases = {
      {R"({"idx": 2})", 2},
      {R"({"idx": 0})", 0},
      {R"({"idx": -3})", -3},
      {R"({"idx": 9223372036854775807})", INT64_MAX},
      {R"({"idx": 9223372036854775808})", std::nullopt},
      {R"({"idx": 1.5})", std::nullopt},
      {R"({"idx": "4"})", std::nullopt},
      {R"({"idx": null})", std::nullopt},
      {R"({"kind": "snapshot"})", std::nullopt},
      {R"("not an object")", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(evidence_index(Json::parse(c.item)), c.index) << c.item;
}

}  // namespace
}  // namespace wick
