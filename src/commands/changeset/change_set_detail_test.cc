/*
 * Pins the whole detail text, spaces and blank lines included, for four pairs of change set and
 * reviews documents. Two expected blocks are shared: one for a known change set, which also opens
 * the fullest case, and one for documents that tell nothing. A change to a label, a column or a
 * placeholder in the formatter therefore shows up here in several cases at once.
 */
#include "commands/changeset/change_set_detail.h"
#include "core/json.h"

#include <gtest/gtest.h>

namespace wick {
namespace {

// The JSON behind this block has no external_ref, hence the dash. The booleans true and false come
// out as "yes" and "no", and base_revision 41 as "r41".
const char* const kNineLines =
    "change set:   CS-12 Tune intervals\n"
    "state:        open\n"
    "external ref: -\n"
    "author:       alice\n"
    "base:         r41\n"
    "files:        2\n"
    "validated:    yes\n"
    "approved:     no\n"
    "link:         https://h.example/change-sets/12\n";

// The number and the base revision print as "null" behind their prefixes, while the other absent
// members become a dash. The space after "CS-null" is what remains before an empty title. The link
// still ends in 12, as it is an argument and not taken from the document.
const char* const kNothingKnownChangeSet =
    "change set:   CS-null \n"
    "state:        -\n"
    "external ref: -\n"
    "author:       -\n"
    "base:         rnull\n"
    "files:        -\n"
    "validated:    -\n"
    "approved:     -\n"
    "link:         https://h.example/change-sets/12\n";

// The impact section is the impact text itself, grouped by the first group's
// keys, every line of it indented under its heading, the empty one too.
TEST(FormatChangeSet, Golden) {
  struct Case {
    const char* name;
    const char* change_set;
    const char* reviews;
    std::string text;
  };
  // A title of 5 is no string and counts as absent, and an array in place of the object reads like
  // an empty one. In the last case the diagnostic with nothing but a level gives no line, approver
  // 7 is skipped between ann and bob, "yes" does not tick the box, and team 3 gives way to the
  // pattern. The requirement "odd" is no object but still gets a line, "[ ] : ". In the impact
  // table, the group without a stage shows a dash.
  const Case cases[] = {
      {"nothing beyond the detail block",
       R"({"number": 12, "title": "Tune intervals", "state": "open", "author": "alice",
           "base_revision": 41, "files_changed": 2, "validated": true, "approved": false,
           "validation": {"diagnostics": []}, "impact": null, "requirements": []})",
       R"({"items": []})", kNineLines},
      {"missing members", R"({"title": 5})", "null", kNothingKnownChangeSet},
      {"not an object", R"(["x"])", R"("x")", kNothingKnownChangeSet},
      {"every section",
       R"({"number": 12, "title": "Tune intervals", "state": "open", "author": "alice",
           "base_revision": 41, "files_changed": 2, "validated": true, "approved": false,
           "validation": {"diagnostics": [
             {"level": "schema", "severity": "error", "code": "schema.type",
              "message": "expected a table", "file": "layers/a.toml", "line": 3},
             {"level": "schema"},
             {"level": "spec", "severity": "warning", "code": "w.x", "message": "odd"}]},
           "impact": {"agents_changed": 3, "distinct_artifacts": 2,
                      "groups": [{"key": {"owner": "ops", "stage": "canary"}, "count": 1},
                                 {"key": {"owner": "web"}, "count": 2}]},
           "requirements": [
             {"satisfied": true, "rule": "four-eyes", "team": "ops", "pattern": "p",
              "reason": "", "satisfied_by": ["ann", 7, "bob"]},
             {"satisfied": "yes", "rule": "owner", "reason": "needs an owner",
              "satisfied_by": []},
             {"satisfied": false, "team": 3, "pattern": "layers/*", "reason": "r"},
             "odd"]})",
       R"({"items": [{"reviewer": "alice", "decision": "approve", "current": true,
                      "acting_teams": ["ops", "sre"],
                      "created_at": "2024-05-01T12:34:56.789+02:00", "comment": "lgtm"}]})",
       std::string(kNineLines) +
           "\n"
           "validation:\n"
           "  error [schema] layers/a.toml:3: expected a table (schema.type)\n"
           "  warning [spec] odd (w.x)\n"
           "\n"
           "impact:\n"
           "  agents changed:     3\n"
           "  distinct artifacts: 2\n"
           "  \n"
           "  OWNER  STAGE   AGENTS\n"
           "  ops    canary  1\n"
           "  web    -       2\n"
           "\n"
           "requirements:\n"
           "  [x] four-eyes (ops):  — approved by ann, bob\n"
           "  [ ] owner: needs an owner\n"
           "  [ ]  (layers/*): r\n"
           "  [ ] : \n"
           "\n"
           "reviews:\n"
           "  REVIEWER  DECISION  CURRENT  AS       AT                    COMMENT\n"
           "  alice     approve   yes      ops,sre  2024-05-01T12:34:56Z  lgtm\n"},
  };
  for (const Case& c : cases) {
    // The link is the same for every case, and the case name is added to a failure message to tell
    // which one broke.
    EXPECT_EQ(format_change_set(Json::parse(c.change_set), Json::parse(c.reviews),
                                "https://h.example/change-sets/12"),
              c.text)
        << c.name;
  }
}

}  // namespace
}  // namespace wick
