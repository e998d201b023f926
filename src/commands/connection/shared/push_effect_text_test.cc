/*
 * Checks format_push_effect against complete expected texts, using a table of JSON effects and one
 * loop that parses and renders each. Two shared constants hold the blocks of an effect without
 * usable values. Cases compare with them alone, to show that no further line was printed, or with
 * a section heading appended.
 */
#include "commands/connection/shared/push_effect_text.h"

#include <gtest/gtest.h>

#include "core/json.h"

namespace wick {
namespace {

// Values start after 21 characters: the 19 of "hosts losing labels", the colon and a space. A new
// field or a longer label in the inventory form means changing this text too.
const char* const kEmptyInventory =
    "records:             -\n"
    "matched:             -\n"
    "hosts created:       -\n"
    "hosts changed:       -\n"
    "hosts losing labels: -\n"
    "agents changed:      - of -\n"
    "keys changed:        -\n"
    "sensitive keys:      -\n"
    "members added:       -\n"
    "members removed:     -\n"
    "members pending:     -\n";

// The same for the target-set form, where "version written" with 15 characters sets the value
// column at 17 characters in.
const char* const kEmptyTargetSet =
    "target set:      -\n"
    "targets:         -\n"
    "added:           -\n"
    "removed:         -\n"
    "changed:         -\n"
    "version written: -\n"
    "agents changed:  - of -\n";

// The large inventory case mixes good and odd values. In tier, the number 3 and the null both show
// as an en dash, and role without a before value shows one on its left. For web-2, created is
// "yes" and labels is an array, so the line has neither a marker nor labels and ends after the
// colon and space.
TEST(FormatPushEffect, Golden) {
  struct Case {
    const char* name;
    const char* effect;
    // Held as a std::string because some cases append a heading to a shared constant.
    std::string text;
  };
  // The dropped-count cases keep a list with "x" in it and vary only the count, so the missing "x"
  // shows that 0, 2.0, -1 and "2" each keep the section closed. The full target-set case includes
  // broken entries on purpose: a change without a key leaves a trailing space, and the dropped
  // record 3 leaves just the indent.
  const Case cases[] = {
      {"null targets give the inventory form", R"({"targets": null})", kEmptyInventory},
      {"targets that are no object give the inventory form", R"({"targets": [1]})", kEmptyInventory},
      {"null effect", "null", kEmptyInventory},
      {"empty targets object gives the target-set form", R"({"targets": {}})", kEmptyTargetSet},
      {"target-set form with changes and dropped records",
       R"({"agents_changed": 3, "agents_total": 10,
           "targets": {"set": "edge", "count": 5, "added": 1, "removed": 0, "changed": 2,
                       "version": 7, "dropped_count": 2, "dropped": ["bad row", 3],
                       "changes": [{"change": "added", "key": "t1"}, {"change": "changed"}, 5]}})",
       "target set:      edge\n"
       "targets:         5\n"
       "added:           1\n"
       "removed:         0\n"
       "changed:         2\n"
       "version written: 7\n"
       "agents changed:  3 of 10\n"
       "  added t1\n"
       "  changed \n"
       "   \n"
       "dropped records (2):\n"
       "  bad row\n"
       "  \n"},
      {"dropped count without a list", R"({"targets": {"dropped_count": 2}})",
       std::string(kEmptyTargetSet) + "dropped records (2):\n"},
      {"dropped count 0", R"({"targets": {"dropped_count": 0, "dropped": ["x"]}})", kEmptyTargetSet},
      {"dropped count not an integer", R"({"targets": {"dropped_count": 2.0, "dropped": ["x"]}})", kEmptyTargetSet},
      {"dropped count negative", R"({"targets": {"dropped_count": -1, "dropped": ["x"]}})", kEmptyTargetSet},
      {"dropped count as text", R"({"targets": {"dropped_count": "2", "dropped": ["x"]}})", kEmptyTargetSet},
      {"inventory form with host, member and problem lines",
       R"({"records": 10, "matched": 8, "hosts_created": 1, "hosts_changed": 2,
           "hosts_losing_labels": 0, "agents_changed": 4, "agents_total": 9, "keys_changed": 3,
           "sensitive_keys": ["password", "token"], "members_added": 1, "members_removed": 0,
           "members_pending": 2,
           "changes": [
             {"host": "web-1", "created": true,
              "labels": {"role": {"after": "db"}, "env": {"before": "dev", "after": "prod"},
                         "tier": {"before": 3, "after": null}}},
             {"host": "web-2", "created": "yes", "labels": ["x"]}],
           "member_changes": [{"change": "add", "user": "ann", "team": "ops"}, {}],
           "problem_count": 1,
           "problems": [{"code": "label.invalid", "key": "Zone", "detail": "upper case"}]})",
       "records:             10\n"
       "matched:             8\n"
       "hosts created:       1\n"
       "hosts changed:       2\n"
       "hosts losing labels: 0\n"
       "agents changed:      4 of 9\n"
       "keys changed:        3\n"
       "sensitive keys:      password,token\n"
       "members added:       1\n"
       "members removed:     0\n"
       "members pending:     2\n"
       "  web-1 (created): env: dev → prod, role: – → db, tier: – → –\n"
       "  web-2: \n"
       "  add ann ops\n"
       "    \n"
       "problems (1):\n"
       "  label.invalid Zone: upper case\n"},
      {"problem count not an integer", R"({"problem_count": 1.5, "problems": [{"code": "x"}]})", kEmptyInventory},
      {"problem count without a list", R"({"problem_count": 3})", std::string(kEmptyInventory) + "problems (3):\n"},
  };
  // EXPECT_EQ does not stop the loop, so one run reports each failing row by its name.
  for (const Case& c : cases) EXPECT_EQ(format_push_effect(Json::parse(c.effect)), c.text) << c.name;
}

}  // namespace
}  // namespace wick
