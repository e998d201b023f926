// `impact` outside a working copy: request body and the impact text. The working-copy
// side is in the scenarios.
#include <gtest/gtest.h>

#include "commands/testing/family_line.h"

namespace wick {
namespace {

// In the case with --by, a key the group lacks prints "-", a group without a count shows its
// agents, and one with neither shows "-". The numeric rule 7 prints as empty text, which leaves
// three spaces before "(satisfied)": two of indent and one that belongs to the suffix.
TEST(ImpactCommand, GroupsAndRequirements) {
  // Summary values line up after the longest label present, so "agents changed:" is filled out
  // beside "distinct artifacts:" but not when it stands alone. In the last case the keys z and a
  // come out as columns A and Z, because the parsed object is walked in name order.
  const std::vector<FamilyCase> cases = {
      {.name = "outside a working copy without --by: the empty object",
       .replies = {{200, "{}"}},
       .requests = {"POST /api/v1/preview/impact"},
       .bodies = {"{}"}},
      {.name = "--by values split at every comma, in order",
       .args = {"--by", "owner,stage", "--by", "version"},
       .replies = {{200, R"({"agents_changed":3,"distinct_artifacts":2,
                      "groups":[{"key":{"owner":"sre","stage":"prod"},"count":2},{"key":{"owner":"db"},"agents":["a"]},{"key":{}}],
                      "requirements":[{"rule":"prod","team":"sre","four_eyes":true,"satisfied":false,"reason":"stage prod"},
                                      {"rule":7,"satisfied":true,"reason":"r"}]})"}},
       .requests = {"POST /api/v1/preview/impact"},
       .bodies = {R"({"group_by":"owner,stage,version"})"},
       .out = "agents changed:     3\n"
              "distinct artifacts: 2\n"
              "\n"
              "OWNER  STAGE  VERSION  AGENTS\n"
              "sre    prod   -        2\n"
              "db     -      -        a\n"
              "-      -      -        -\n"
              "\n"
              "requirements:\n"
              "  prod team sre, four eyes: stage prod\n"
              "   (satisfied): r\n"},
      {.name = "keys of the first group when --by is not given; one summary line has no fill",
       .replies = {{200, R"({"agents_changed":1,"groups":[{"key":{"z":1,"a":"x"},"count":1}]})"}},
       .requests = {"POST /api/v1/preview/impact"},
       .bodies = {"{}"},
       .out = "agents changed: 1\n\nA  Z  AGENTS\nx  1  1\n"},
  };
  for (const FamilyCase& c : cases) check_family_case("impact", c);
}

}  // namespace
}  // namespace wick
