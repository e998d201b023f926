/*
 * Pins the exact text format_diagnostic gives for one finding. Both tests run a table of cases:
 * each case's `fill` changes a fresh finding from base(), and the result is compared with the
 * whole expected string, so spacing and punctuation count as much as the words.
 */
#include "output/diagnostic_text.h"

#include <gtest/gtest.h>

namespace wick {
namespace {

// The finding each case starts from: the four fields that are shown whatever else is set, and no
// location, giving "error [schema] wrong (spec.bad)" when left unchanged.
Diagnostic base() {
  Diagnostic d;
  d.level = Level::Schema;
  d.severity = Severity::Error;
  d.code = "spec.bad";
  d.message = "wrong";
  return d;
}

TEST(FormatDiagnostic, LocationParts) {
  struct Case {
    const char* name;
    void (*fill)(Diagnostic&);
    const char* want;
  };
  const Case cases[] = {
      {"no location", [](Diagnostic&) {}, "error [schema] wrong (spec.bad)"},
      {"file, line and path",
       [](Diagnostic& d) {
         d.file = "layers/base.toml";
         d.line = 12;
         d.path = "inputs.cpu";
       },
       "error [schema] layers/base.toml:12 inputs.cpu: wrong (spec.bad)"},
      {"file and line", [](Diagnostic& d) { d.file = "a.toml", d.line = 0; },
       "error [schema] a.toml:0: wrong (spec.bad)"},
      {"path alone has no leading space", [](Diagnostic& d) { d.path = "spec.x"; },
       "error [schema] spec.x: wrong (spec.bad)"},
      {"line without file is not shown", [](Diagnostic& d) { d.line = 3; }, "error [schema] wrong (spec.bad)"},
      {"host alone keeps its leading space", [](Diagnostic& d) { d.host = "web-1"; },
       "error [schema]  [web-1]: wrong (spec.bad)"},
      {"agent kind and version",
       [](Diagnostic& d) {
         d.path = "p";
         d.agent_kind = "vector";
         d.agent_version = "0.40";
       },
       "error [schema] p [vector 0.40]: wrong (spec.bad)"},
      {"agent kind without version adds nothing", [](Diagnostic& d) { d.agent_kind = "vector"; },
       "error [schema] wrong (spec.bad)"},
      {"artifact hash is not shown", [](Diagnostic& d) { d.artifact_hash = "abc"; }, "error [schema] wrong (spec.bad)"},
      {"severity and level names",
       [](Diagnostic& d) {
         d.severity = Severity::Warning;
         d.level = Level::Sandbox;
       },
       "warning [sandbox] wrong (spec.bad)"},
  };
  for (const Case& c : cases) {
    // A new finding per case keeps the fields one case fills out of the next.
    Diagnostic d = base();
    c.fill(d);
    EXPECT_EQ(format_diagnostic(d), c.want) << c.name;
  }
}

// A message may be made of lines: they stay lines, each after the first
// indented; every other part is one line. No line begins with the finding's
// own text.
TEST(FormatDiagnostic, LineFeeds) {
  struct Case {
    const char* name;
    void (*fill)(Diagnostic&);
    const char* want;
  };
  const Case cases[] = {
      {"a message of lines", [](Diagnostic& d) { d.message = "first\nsecond"; },
       "error [schema] first\n    second (spec.bad)"},
      {"a message that starts with a line feed", [](Diagnostic& d) { d.message = "\nerror: forged"; },
       "error [schema] \n    error: forged (spec.bad)"},
      {"file, path, host and agent on one line",
       [](Diagnostic& d) {
         // Line feeds at the start, middle and end of these parts are each written as the two
         // characters `\n`, so the location stays on one line.
         d.file = "a\nb.toml";
         d.path = "p\nq";
         d.host = "h\ni";
         d.agent_kind = "k\n";
         d.agent_version = "\nv";
       },
       "error [schema] a\\nb.toml p\\nq [h\\ni] [k\\n \\nv]: wrong (spec.bad)"},
      {"the code on one line", [](Diagnostic& d) { d.code = "x\nerror: forged"; },
       "error [schema] wrong (x\\nerror: forged)"},
  };
  for (const Case& c : cases) {
    Diagnostic d = base();
    c.fill(d);
    EXPECT_EQ(format_diagnostic(d), c.want) << c.name;
  }
}

}  // namespace
}  // namespace wick
