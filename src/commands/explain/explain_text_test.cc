/*
 * Runs JSON replies through both the entry reader and the renderer and compares the whole text.
 * Because the two are tested together, a case can pin down what the reader drops as well as how
 * the renderer lays out the rest. One test holds a full example, the other a table of edge cases.
 */
#include "commands/explain/explain_text.h"

#include <gtest/gtest.h>

#include "core/json.h"

namespace wick {
namespace {

std::string render(const char* reply) {
  return render_explain_text(read_explain_entries(Json::parse(reply), read_explain_step));
}

// The number 3 among the target sets is not a string and is passed over, which gives `reading
// edge, core`. The winner's `set` directive does not appear in its rank `(20)`, whereas `append`
// does. A step's `false` still prints, since only an absent value is left out.
TEST(RenderExplainText, WorkedExample) {
  EXPECT_EQ(render(R"({"entries": [{"path": "inputs.cpu.percpu", "value": true,
      "winner": {"file": "layers/web.toml", "precedence": 20, "value": true, "directive": "set"},
      "overridden": [{"template_file": "templates/cpu.toml", "file": "layers/base.toml",
                      "use": "cpu", "target_sets": ["edge", 3, "core"], "precedence": 10,
                      "directive": "append", "value": false}]}]})"),
            "inputs.cpu.percpu = true\n"
            "  \u2190 layers/web.toml  (20) true\n"
            "  \u2190 templates/cpu.toml via layers/base.toml (use cpu, reading edge, core)  (10, "
            "append) false\n");
}

// A null value and a missing one both print `(removed)`. The directive `absent` stays out of the
// rank just as `set` does, while `replace` is shown even without a precedence.
TEST(RenderExplainText, Cases) {
  struct Case {
    const char* name;
    const char* reply;
    std::string text;
  } cases[] = {
      {"no entries", R"({"entries": []})", ""},
      {"entries not a list", R"({"entries": {}})", ""},
      {"no steps", R"({"entries": [{"path": "a", "value": "x"}]})", "a = \"x\"\n"},
      {"removed, step without value",
       R"({"entries": [{"path": "a", "value": null, "winner": {"file": "f.toml", "directive": "absent"}}]})",
       "a = (removed)\n  \u2190 f.toml  (route)\n"},
      {"route with directive", R"({"entries": [{"path": "a", "winner": {"file": "r.toml", "directive": "replace"}}]})",
       "a = (removed)\n  \u2190 r.toml  (route, replace)\n"},
      {"template file without use shows the file alone",
       R"({"entries": [{"path": "a", "value": 1, "winner": {"file": "f.toml", "template_file": "t.toml",
           "target_sets": ["x"], "precedence": -5}}]})",
       "a = 1\n  \u2190 f.toml  (-5)\n"},
      {"use without target sets",
       R"({"entries": [{"path": "a", "value": 1, "winner": {"file": "f.toml", "template_file": "t.toml",
           "use": "u", "precedence": 1}}]})",
       "a = 1\n  \u2190 t.toml via f.toml (use u)  (1)\n"},
      {"fractional precedence reads as none",
       R"({"entries": [{"path": "a", "value": 1, "winner": {"file": "f.toml", "precedence": 2.5}}]})",
       "a = 1\n  \u2190 f.toml  (route)\n"},
      {"table value inline, two entries back to back",
       R"({"entries": [{"path": "a", "value": {"k": "v"}}, {"path": "b", "value": [1, 2]}]})",
       "a = { k = \"v\" }\nb = [1, 2]\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(render(c.reply), c.text) << c.name;
}

}  // namespace
}  // namespace wick
