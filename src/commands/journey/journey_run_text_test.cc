/*
 * Pins the exact text of the run detail and of the try result, and the exit status drawn from a
 * reply. The two text tests walk tables of JSON replies, parse each one and compare the whole
 * rendered string, so a change to spacing, labels or line ends shows up here. Many cases feed
 * missing or wrongly typed members, since the renderers must cope with those.
 */
#include "commands/journey/journey_run_text.h"
#include "core/json.h"

#include <gtest/gtest.h>

namespace wick {
namespace {

// `want` owns its text because one expectation is built at run time. `reply` only borrows, so a
// reply built at run time must outlive the table.
struct RunTextCase {
  const char* name;
  const char* reply;
  std::string want;
};

// The bare `{}` case fixes the block that the later cases repeat before their steps or evidence.
// Empty arrays must add no heading, and a duration of 1.5 counts as none.
TEST(JourneyRunDetail, Text) {
  const std::vector<RunTextCase> cases = {
      {"a bare run", "{}",
       "run:      -\njourney:  -\nrunner:   -\nresult:   -\nrevision: -\nstarted:  -\nduration: -\n"},
      {"message after the result; duration in ms",
       R"({"id": "jr-1", "journey": "login", "runner": "r-eu", "result": "failed", "message": "timeout",
           "revision": 7, "started_at": "2024-05-01T12:34:56.789+02:00", "duration_ms": 812})",
       "run:      jr-1\njourney:  login\nrunner:   r-eu\nresult:   failed: timeout\nrevision: 7\n"
       "started:  2024-05-01T12:34:56Z\nduration: 812 ms\n"},
      {"a fractional duration is none", R"({"duration_ms": 1.5, "steps": [], "evidence": []})",
       "run:      -\njourney:  -\nrunner:   -\nresult:   -\nrevision: -\nstarted:  -\nduration: -\n"},
      {"steps: result or outcome, ms when whole, error or message",
       R"({"steps": [{"result": "passed", "name": "open", "duration_ms": 12},
                     {"outcome": "failed", "name": "click", "duration_ms": 2.5, "message": "no button"},
                     {"result": 1, "error": "boom", "message": "ignored"},
                     {}]})",
       "run:      -\njourney:  -\nrunner:   -\nresult:   -\nrevision: -\nstarted:  -\nduration: -\n"
       "\nsteps:\n  passed open (12 ms)\n  failed click: no button\n  - : boom\n  - \n"},
      {"evidence table, two spaces in",
       R"({"evidence": [{"idx": 0, "step": "open", "kind": "screenshot", "media_type": "image/png", "size": 2048}]})",
       "run:      -\njourney:  -\nrunner:   -\nresult:   -\nrevision: -\nstarted:  -\nduration: -\n"
       "\nevidence:\n  IDX  STEP  KIND        TYPE       SIZE\n  0    open  screenshot  image/png  2048\n"},
  };
  for (const RunTextCase& c : cases) {
    EXPECT_EQ(render_journey_run_detail(Json::parse(c.reply)), c.want) << c.name;
  }
}

TEST(TryResult, Text) {
  std::string hundred_steps = R"({"steps": [)";
  // The comma goes before every element but the first, which keeps the array valid JSON.
  for (int i = 0; i < 100; ++i) hundred_steps += std::string(i ? "," : "") + R"({"result": "passed"})";
  hundred_steps += "]}";
  std::string hundred_lines = "-: - in 0 ms on -\n";
  for (int i = 1; i <= 100; ++i) {
    // The blank before the line feed stays, because these steps have no name and the renderer
    // still writes the separator. Numbers are padded to two digits and simply grow at 100.
    hundred_lines += "  " + std::string(i < 10 ? "0" : "") + std::to_string(i) + " passed \n";
  }
  const std::vector<RunTextCase> cases = {
      {"a bare reply", "{}", "-: - in 0 ms on -\n"},
      {"header, steps, message and output",
       R"({"journey": "login", "result": "failed", "duration_ms": 900, "runner": {"name": "laptop"},
           "steps": [{"result": "passed", "name": "open", "line": 3},
                     {"result": "failed", "name": "click", "line": -1, "error": "no button"},
                     {"name": "x", "line": 2.5}],
           "message": "", "output": "log line\n\n  "})",
       "login: failed in 900 ms on laptop\n  01 passed open (line 3)\n  02 failed click (line -1): no button\n"
       "  03 - x\n\n--- output\nlog line\n"},
      {"output of white space only prints an empty line", R"({"output": " \n\t"})",
       "-: - in 0 ms on -\n--- output\n\n"},
      {"empty output prints no block", R"({"output": ""})", "-: - in 0 ms on -\n"},
      {"step numbers: 01, 10, 100", hundred_steps.c_str(), hundred_lines},
  };
  // The case name is added to a failure, as all cases share this one line.
  for (const RunTextCase& c : cases) EXPECT_EQ(render_try_result(Json::parse(c.reply)), c.want) << c.name;
}

TEST(JourneyExitCode, OnlyTheTextPassedPasses) {
  EXPECT_EQ(journey_exit_code(Json::parse(R"({"result": "passed"})")), 0);
  // Wrong letter case, a boolean, a bare string and null all count as not passed; the bare string
  // shows that the text must sit in a `result` member.
  for (const char* reply : {R"({"result": "Passed"})", R"({"result": "failed"})", "{}", R"({"result": true})",
                            R"("passed")", "null"}) {
    EXPECT_EQ(journey_exit_code(Json::parse(reply)), 3) << reply;
  }
}

}  // namespace
}  // namespace wick
