/*
 * Runs short Layer documents through `rule_findings` and compares the full list of findings with
 * the expected one, so an extra finding fails a case just as a missing one does. An expected line
 * holds the finding's code, its path and its message, separated by bars. The tests are tables over
 * one helper, `uses`, and differ in how much of the document a row controls: the body, the agent
 * kind and the body, or just the `with` value of a single use.
 */
#include "checks/use_checks.h"

#include <gtest/gtest.h>

#include "checks/testing/rule_findings.h"

namespace wick {
namespace {

using testing::rule_findings;
using testing::spec_text;
using Lines = std::vector<std::string>;

// The fixed keys come before `body` because a body may open a table such as [spec.uses], and in
// TOML the keys after a table header belong to that table. `agent` is put between quotes
// unescaped, so it must not contain a quote or backslash.
Lines uses(std::string_view agent, std::string_view body) {
  return rule_findings("layers/l.toml", spec_text("Layer", "l",
                                                  "precedence = 1\nagentKind = \"" + std::string(agent) +
                                                      "\"\nselector = {}\n" + std::string(body)));
}

// The bad use names are expected in byte order, not in the order written: "-use", "Use", "use-",
// then the run of u, since '-' sorts before 'U' and 'U' before 'u'. That last name has 64
// characters, one over the limit.
TEST(ValidateUses, NamesAndTemplates) {
  struct Case {
    const char* name;
    // An owning string, since one row builds its body at run time from 64 repeated letters.
    std::string body;
    Lines expected;
  } cases[] = {
      {"valid", "uses = { my_use-1 = { template = \"cpu\" } }", {}},
      {"bad use names",
       "[spec.uses]\n-use = { template = \"t\" }\nuse- = { template = \"t\" }\nUse = { template = \"t\" }\n" +
           std::string(64, 'u') + " = { template = \"t\" }",
       {"template.use_name|spec.uses.-use|use name \"-use\" must match [a-z0-9][a-z0-9_-]*, at most 63 characters",
        "template.use_name|spec.uses.Use|use name \"Use\" must match [a-z0-9][a-z0-9_-]*, at most 63 characters",
        "template.use_name|spec.uses.use-|use name \"use-\" must match [a-z0-9][a-z0-9_-]*, at most 63 characters",
        "template.use_name|spec.uses." + std::string(64, 'u') + "|use name \"" + std::string(64, 'u') +
            "\" must match [a-z0-9][a-z0-9_-]*, at most 63 characters"}},
      {"template name",
       "uses = { a = { template = \"My.Template\" } }",
       {"spec.invalid_name|spec.uses.a|invalid template name \"My.Template\""}},
  };
  // EXPECT_EQ lets the loop go on after a mismatch, and the streamed name tells which row failed.
  for (const Case& c : cases) EXPECT_EQ(uses("telegraf", c.body), c.expected) << c.name;
}

// In the vector case neither use sets tags, yet both are reported beside the defaults that supply
// them. In the clash case both b and c are tag and alert label, but one finding for b is expected.
// The last case joins a use's tag with an alert label from the defaults, and the finding belongs
// to the use.
TEST(ValidateUses, TagsAndAlertLabels) {
  struct Case {
    const char* name;
    const char* agent;
    const char* body;
    Lines expected;
  } cases[] = {
      {"vector defaults counted once per use",
       "vector",
       "useDefaults = { tags = { a = \"b\" } }\nuses = { u1 = { template = \"t\" }, u2 = { template = \"t\" } }",
       {"template.tags_telegraf|spec.useDefaults|tags and alertLabels of uses are for telegraf layers",
        "template.tags_telegraf|spec.uses.u1|tags and alertLabels of uses are for telegraf layers",
        "template.tags_telegraf|spec.uses.u2|tags and alertLabels of uses are for telegraf layers"}},
      {"bad names and values",
       "telegraf",
       "useDefaults = { tags = { __x = \"1\", 1x = \"1\", x-y = \"1\", v = \"a\\nb\", _ = \"ok\" } }",
       {"spec.invalid_tag|spec.useDefaults|invalid tag or label \"1x\"",
        "spec.invalid_tag|spec.useDefaults|invalid tag or label \"__x\"",
        "spec.invalid_tag|spec.useDefaults|invalid tag or label \"v\"",
        "spec.invalid_tag|spec.useDefaults|invalid tag or label \"x-y\""}},
      {"reserved names pass the name rule",
       "telegraf",
       "useDefaults = { tags = { host = \"a\" }, alertLabels = { template = \"b\" } }",
       {"template.tag|spec.useDefaults|tag \"host\" is reserved",
        "template.tag|spec.useDefaults|tag \"template\" is reserved"}},
      {"only the first clash",
       "telegraf",
       "useDefaults = { tags = { b = \"1\", c = \"1\" }, alertLabels = { b = \"2\", c = \"2\" } }",
       {"template.tag|spec.useDefaults|\"b\" is both a tag and an alert label"}},
      {"use tags win over defaults and clash with defaults' alert labels",
       "telegraf",
       "useDefaults = { alertLabels = { team = \"x\" } }\nuses = { u = { template = \"t\", tags = { team = \"y\" } } }",
       {"template.tag|spec.uses.u|\"team\" is both a tag and an alert label"}},
  };
  for (const Case& c : cases) EXPECT_EQ(uses(c.agent, c.body), c.expected) << c.name;
}

// A `label` is checked as a key when it is text, so "Bad Key" is refused and 5 gives no finding.
// Under `where`, "Zone" is refused as a label reference, while the same word as a plain value adds
// no second finding.
TEST(ValidateUses, WithValues) {
  struct Case {
    const char* name;
    const char* with;
    Lines expected;
  } cases[] = {
      {"plain values", "{ a = 1, b = \"x\", c = { d = 1 } }", {}},
      {"label reference",
       "{ port = { label = \"Bad Key\" } }",
       {"spec.invalid_label|spec.uses.u|with.port: invalid label key \"Bad Key\""}},
      {"label reference not text", "{ port = { label = 5 } }", {}},
      {"target-set failure",
       "{ hosts = { targets = \"edge\", site = 1 } }",
       {"targets.ref|spec.uses.u|with.hosts: unknown key \"site\" (targets, where, format)"}},
      {"where label keys",
       "{ hosts = { targets = \"edge\", where = { a = { label = \"Zone\" }, b = \"Zone\" } } }",
       {"spec.invalid_label|spec.uses.u|with.hosts: invalid label key \"Zone\""}},
      {"valid reference", "{ hosts = { targets = \"edge\", format = \"{address}:{port}\" } }", {}},
  };
  for (const Case& c : cases) {
    // The explicit std::string is needed because two character pointers cannot be joined with +.
    // The use is named u in every row, hence the constant path spec.uses.u.
    EXPECT_EQ(uses("telegraf", std::string("uses = { u = { template = \"t\", with = ") + c.with + " } }"), c.expected)
        << c.name;
  }
}

}  // namespace
}  // namespace wick
