// The rule pass over whole documents: the rules every kind shares, their
// order, and the Layer and Route rules.
#include "checks/spec_rules.h"

#include <gtest/gtest.h>

#include "checks/testing/rule_findings.h"

namespace wick {
namespace {

using testing::rule_findings;
using testing::spec_text;
using Lines = std::vector<std::string>;

// The fields of a valid Layer spec, for cases that write out their own [metadata] table in order
// to set labels or a bad owner.
constexpr const char* kTelegrafLayer = "precedence = 1\nagentKind = \"telegraf\"\nselector = {}\n";

// `body` lands after the three basic fields. Plain keys such as tags must come before any table
// header in it, since TOML assigns the keys after a header to that table.
std::string layer(std::string_view agent, std::string_view body) {
  return spec_text("Layer", "web",
                   "precedence = 1\nagentKind = \"" + std::string(agent) + "\"\nselector = {}\n" + std::string(body));
}

// Samples the first and last table entries and the two under policies/. An entry dropped from the
// table would shift the later ones and leave the last one empty, which the Targets line would
// catch.
TEST(SpecKindDirectory, EveryKindHasItsDirectory) {
  EXPECT_EQ(spec_kind_directory(SpecKind::Layer), "layers/");
  EXPECT_EQ(spec_kind_directory(SpecKind::RolloutPolicy), "policies/rollout/");
  EXPECT_EQ(spec_kind_directory(SpecKind::ApprovalPolicy), "policies/approval/");
  EXPECT_EQ(spec_kind_directory(SpecKind::Targets), "targets/");
}

TEST(CheckSpecRules, CommonRules) {
  // An empty `expected` means that the document passes. The case with five findings breaks every
  // shared rule at once to pin their order. In its labels "Bad" fails by its key and "ok" by its
  // value, where the TOML escape \n puts a newline; both messages name the key. The 257-byte value
  // shows that length is limited too.
  struct Case {
    const char* name;
    std::string path;
    std::string toml;
    Lines expected;
  } cases[] = {
      {"valid layer passes", "layers/web.toml", layer("telegraf", ""), {}},
      {"deeper directory passes", "layers/team-a/x.toml", layer("telegraf", ""), {}},
      {"layer under routes",
       "routes/a.toml",
       layer("telegraf", ""),
       {"spec.wrong_directory|-|a Layer must live under layers/"}},
      {"directory is a prefix of bytes, not a word",
       "layersx/a.toml",
       layer("telegraf", ""),
       {"spec.wrong_directory|-|a Layer must live under layers/"}},
      {"approval policy keeps the article a",
       "policies/rollout/a.toml",
       spec_text("ApprovalPolicy", "a", "anyHost = {}"),
       {"spec.wrong_directory|-|a ApprovalPolicy must live under policies/approval/"}},
      {"rollout policy under approval",
       "policies/approval/a.toml",
       spec_text("RolloutPolicy", "a", "appliesTo = { agentKinds = [] }\n[[spec.stages]]\nname = \"s\"\nselector = {}"),
       {"spec.wrong_directory|-|a RolloutPolicy must live under policies/rollout/"}},
      {"name, owner, directory and labels in that order",
       "x/web.toml",
       "apiVersion = \"v1\"\nkind = \"Layer\"\n[metadata]\nname = \"Web\"\nowner = \"-team\"\n"
       "labels = { \"Bad\" = \"x\", ok = \"line\\nfeed\" }\n[spec]\n" +
           std::string(kTelegrafLayer),
       {"spec.invalid_name|metadata.name|invalid Layer name \"Web\"",
        "spec.invalid_owner|metadata.owner|owner \"-team\" is not a team slug",
        "spec.wrong_directory|-|a Layer must live under layers/",
        "spec.invalid_label|metadata.labels|invalid label \"Bad\"",
        "spec.invalid_label|metadata.labels|invalid label \"ok\""}},
      {"long label value names the key",
       "layers/web.toml",
       "apiVersion = \"v1\"\nkind = \"Layer\"\n[metadata]\nname = \"web\"\nowner = \"team\"\n"
       "labels = { zone = \"" +
           std::string(257, 'v') + "\" }\n[spec]\n" + kTelegrafLayer,
       {"spec.invalid_label|metadata.labels|invalid label \"zone\""}},
      {"secret names allow capitals", "secrets/DB_pass.toml", spec_text("Secret", "DB_pass", "grant = {}"), {}},
      {"secret name with a dash",
       "secrets/x.toml",
       spec_text("Secret", "db-pass", "grant = {}"),
       {"spec.invalid_name|metadata.name|invalid Secret name \"db-pass\""}},
  };
  // Compares the whole list, so an extra finding or a changed order fails as well. Unlike the list
  // from load_spec_file, this one is in rule order and not sorted by message: "owner ..." comes
  // before "a Layer ...".
  for (const Case& c : cases) EXPECT_EQ(rule_findings(c.path, c.toml), c.expected) << c.name;
}

TEST(CheckSpecRules, LayerRules) {
  // The bare "settings" case also sets raw, yet expects only the key finding, because the raw rule
  // looks for "settings." with its dot. The two elastic cases with type = 5 differ only in ensure
  // = "absent", which switches the type check off. The last case breaks a rule about uses and the
  // tag rule together, to pin that uses are reported first.
  struct Case {
    const char* name;
    std::string toml;
    Lines expected;
  } cases[] = {
      {"instance key refused, quoted in the key path",
       layer("telegraf", "[spec.instances.\"input.cpu\"]"),
       {"spec.instance_key|spec.instances.\"input.cpu\"|instance key \"input.cpu\": section must be "
        "one of inputs, outputs, processors, aggregators, secretstores, settings"}},
      {"raw settings instance",
       layer("telegraf", "[spec.instances.\"settings.agent\"]\nraw = \"x\""),
       {"spec.raw_settings|spec.instances.\"settings.agent\"|settings instances cannot be raw"}},
      {"bare settings key is only an instance key finding",
       layer("telegraf", "[spec.instances.settings]\nraw = \"x\""),
       {"spec.instance_key|spec.instances.\"settings\"|instance key \"settings\": settings keys are "
        "settings.agent[.<part>]"}},
      {"elastic input type a number",
       layer("elastic-agent", "[spec.instances.\"inputs.x\"]\noptions = { type = 5 }"),
       {"elastic.input_type|spec.instances.\"inputs.x\"|options.type must be a string"}},
      {"elastic input type absent", layer("elastic-agent", "[spec.instances.\"inputs.x\"]\noptions = {}"), {}},
      {"elastic input removed",
       layer("elastic-agent", "[spec.instances.\"inputs.x\"]\nensure = \"absent\"\noptions = { type = 5 }"),
       {}},
      {"empty tag key after the uses",
       layer("vector", "tags = { \"\" = \"x\" }\nuseDefaults = { tags = { a = \"b\" } }"),
       {"template.tags_telegraf|spec.useDefaults|tags and alertLabels of uses are for telegraf layers",
        "spec.invalid_tag|spec.tags|empty tag key"}},
  };
  for (const Case& c : cases) {
    // The path is fixed under layers/ and the name is valid, so the shared rules stay silent and
    // only Layer findings appear.
    EXPECT_EQ(rule_findings("layers/web.toml", c.toml), c.expected) << c.name;
  }
}

TEST(CheckSpecRules, RouteOutputRule) {
  // One message serves all the telegraf refusals: the rule describes the expected shape and does
  // not say which part was wrong.
  const std::string telegraf_message =
      "spec.invalid_route|spec.output|a telegraf route's output is { plugin = \"outputs.<plugin>\", "
      "options = { \u2026 } }";
  // `output` is a TOML inline table, pasted after "output = ". The logstash case is a near miss:
  // "outputs.x" does start with the section "output", but the byte at index 6 is 's' and not '.',
  // so it is refused. "outputs.influxdb_v2" shows that digits and '_' are allowed in a plugin
  // name, and "outputs.file-2" that a dash is not.
  struct Case {
    const char* name;
    const char* agent;
    const char* output;
    Lines expected;
  } cases[] = {
      {"plugin alone", "telegraf", "{ plugin = \"outputs.file\" }", {}},
      {"plugin and options", "telegraf", "{ plugin = \"outputs.influxdb_v2\", options = { a = 1 } }", {}},
      {"extra member", "telegraf", "{ plugin = \"outputs.file\", type = \"x\" }", {telegraf_message}},
      {"dash in plugin", "telegraf", "{ plugin = \"outputs.file-2\" }", {telegraf_message}},
      {"bare dot", "telegraf", "{ plugin = \"outputs.\" }", {telegraf_message}},
      {"section alone", "telegraf", "{ plugin = \"outputs\" }", {telegraf_message}},
      {"number", "telegraf", "{ plugin = 5 }", {telegraf_message}},
      {"no plugin", "telegraf", "{}", {telegraf_message}},
      {"vector sinks", "vector", "{ plugin = \"sinks.console\" }", {}},
      {"logstash output",
       "logstash",
       "{ plugin = \"outputs.x\" }",
       {"spec.invalid_route|spec.output|a logstash route's output is { plugin = \"output.<plugin>\", "
        "options = { \u2026 } }"}},
      {"elastic with type", "elastic-agent", "{ type = \"elasticsearch\" }", {}},
      {"elastic without type",
       "elastic-agent",
       "{ hosts = [] }",
       {"spec.invalid_route|spec.output|an elastic-agent route's output needs a type"}},
  };
  for (const Case& c : cases) {
    // The document is valid apart from its output, so each expected list holds only what the Route
    // rule reports.
    std::string toml = spec_text("Route", "r", std::string("agentKind = \"") + c.agent + "\"\noutput = " + c.output);
    EXPECT_EQ(rule_findings("routes/r.toml", toml), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace wick
