/*
 * Runs whole Template specs through validate_template and compares the findings, as
 * code|path|message lines, with exact lists, so their order counts as well as their content. The
 * spec tables give each case a fresh Telegraf spec with one plain instance, which a lambda then
 * changes, so cases share no state. One test goes from TOML text through the general spec rules to
 * show that they reach the template checks. The last test calls check_param_value directly, the
 * value rules that parameter defaults are held to.
 */
#include "checks/template_validation.h"

#include <gtest/gtest.h>

#include "checks/instance_key.h"
#include "checks/param_value.h"
#include "checks/testing/rule_findings.h"
#include "core/json.h"
#include "spec/kind_spec.h"

namespace wick {
namespace {

using Lines = std::vector<std::string>;

Param param(ParamType type) {
  Param p;
  p.type = type;
  return p;
}

// The default type is Number because an alert parameter must be an integer or number; another type
// is passed only to provoke that finding.
Param alert_param(ParamType type = ParamType::Number) {
  Param p = param(type);
  p.alert = true;
  return p;
}

// Window and for get valid durations here, so a case that sets only expr or absent sees no
// duration findings. Passing nullopt for expr alone builds an alert with neither query.
Alert alert(std::optional<std::string> expr, std::optional<std::string> absent = std::nullopt) {
  Alert a;
  a.expr = std::move(expr);
  a.absent = std::move(absent);
  a.window = "5m";
  a.for_ = "1m";
  return a;
}

// A Telegraf template with one plain instance, so that only what a case
// adds gives findings.
TemplateSpec telegraf() {
  TemplateSpec spec;
  spec.agentKind = AgentKind::Telegraf;
  spec.instances["inputs.cpu"] = TemplateInstance{};
  return spec;
}

Lines findings(const TemplateSpec& spec) {
  std::vector<Diagnostic> out;
  validate_template("templates/t.toml", spec, out);
  // The compared lines hold only code, path and message, so the file of each diagnostic has to be
  // checked here.
  for (const auto& d : out) EXPECT_EQ(d.file, "templates/t.toml");
  return testing::finding_lines(out);
}

TEST(ValidateTemplate, Parameters) {
  struct Case {
    const char* name;
    std::function<void(TemplateSpec&)> change;
    Lines expected;
  };
  // Findings about parameters follow the sorted order of the names, not the order of insertion,
  // which is why the expected lists may differ in order from the lambdas.
  const Case cases[] = {
      {"bad names",
       [](TemplateSpec& s) {
         s.params["x-y"] = param(ParamType::String);
         // The pair of lengths fixes the limit: 64 letters are refused and 63 pass, although the
         // message quotes only the character pattern.
         s.params[std::string(64, 'a')] = param(ParamType::String);
         s.params[std::string(63, 'b')] = param(ParamType::String);
       },
       {"template.param_name|spec.params." + std::string(64, 'a') + "|parameter name \"" + std::string(64, 'a') +
            "\" must match [A-Za-z][A-Za-z0-9_]*",
        "template.param_name|spec.params.x-y|parameter name \"x-y\" must match [A-Za-z][A-Za-z0-9_]*"}},
      {"required with a fitting default",
       [](TemplateSpec& s) {
         Param p = param(ParamType::Integer);
         p.required = true;
         // The default 5 fits the integer type, so the one finding comes from combining required
         // with a default.
         p.default_ = 5;
         s.params["n"] = p;
       },
       {"template.param_default|spec.params.n|parameter n is required and has a default"}},
      {"integer default 5.0",
       [](TemplateSpec& s) {
         Param p = param(ParamType::Integer);
         // Parsed as a floating-point JSON value, 5.0 is no integer even though it has no
         // fraction.
         p.default_ = 5.0;
         s.params["n"] = p;
       },
       {"template.param_default|spec.params.n|default of n: expected a integer"}},
      {"default not among the values",
       [](TemplateSpec& s) {
         Param p = param(ParamType::String);
         p.values = {"a", "b"};
         p.default_ = "c";
         s.params["s"] = p;
       },
       {"template.param_default|spec.params.s|default of s: \"c\" is not one of a, b"}},
      {"duration with values: both findings",
       [](TemplateSpec& s) {
         Param p = param(ParamType::Duration);
         p.values = {"1m"};
         // "2m" is a valid duration, so the type check passes and the list check reports it. The
         // second finding is independent: a duration parameter may not have values at all.
         p.default_ = "2m";
         s.params["d"] = p;
       },
       {"template.param_default|spec.params.d|default of d: \"2m\" is not one of 1m",
        "template.param_values|spec.params.d|values are for string parameters (d)"}},
      {"alert parameter of the wrong type",
       [](TemplateSpec& s) { s.params["flag"] = alert_param(ParamType::Boolean); },
       {"template.alert_param|spec.params.flag|alert parameter flag must be an integer or number"}},
      {"markers: snake case repeats and applied",
       [](TemplateSpec& s) {
         // Marker fields are compared in snake case, so cpuUsage becomes cpu_usage. Uppercase
         // sorts before the underscore, so cpuUsage is visited first and keeps the field, and
         // cpu_usage is reported as the repeat. Applied and applied are both reported because the
         // field applied is reserved.
         s.params["cpuUsage"] = alert_param();
         s.params["cpu_usage"] = alert_param();
         s.params["Applied"] = alert_param(ParamType::Integer);
         s.params["applied"] = alert_param();
       },
       {"template.alert_param|spec.params.Applied|alert parameter Applied repeats or reserves a marker field",
        "template.alert_param|spec.params.applied|alert parameter applied repeats or reserves a marker field",
        "template.alert_param|spec.params.cpu_usage|alert parameter cpu_usage repeats or reserves a marker field"}},
  };
  for (const auto& c : cases) {
    TemplateSpec spec = telegraf();
    c.change(spec);
    EXPECT_EQ(findings(spec), c.expected) << c.name;
  }
  // Built without telegraf(), since the instance key must suit Vector. The parameter itself is
  // well formed, so only the agent kind is reported, at the parameter's own path.
  TemplateSpec vector;
  vector.agentKind = AgentKind::Vector;
  vector.instances["sources.file.x"] = TemplateInstance{};
  vector.params["limit"] = alert_param();
  EXPECT_EQ(findings(vector),
            Lines{"template.alerts_telegraf|spec.params.limit|alert parameters are for telegraf templates"});
}

TEST(ValidateTemplate, Instances) {
  struct Case {
    const char* name;
    AgentKind kind;
    std::function<void(TemplateSpec&)> change;
    Lines expected;
  };
  const Case cases[] = {
      {"no instances and no parameters",
       AgentKind::Telegraf,
       [](TemplateSpec& s) { s.instances.clear(); },
       {"template.no_instances|spec.instances|a template needs at least one instance"}},
      {"vector names",
       AgentKind::Vector,
       [](TemplateSpec& s) {
         // A two-part key lacks the name that Vector needs. The other two cover both reserved
         // forms, the exact word marker and the prefix marker-; the main instance set up by the
         // loop stays without findings.
         s.instances["sources.file"] = TemplateInstance{};
         s.instances["sources.file.marker-2"] = TemplateInstance{};
         s.instances["sources.file.marker"] = TemplateInstance{};
       },
       {"template.vector_name|spec.instances.\"sources.file\"|sources.file: vector template instances are named "
        "(<section>.<type>.<name>), the name joins the component id",
        "template.reserved_name|spec.instances.\"sources.file.marker\"|sources.file.marker: instance names marker and "
        "marker-\u2026 are reserved",
        "template.reserved_name|spec.instances.\"sources.file.marker-2\"|sources.file.marker-2: instance names marker "
        "and marker-\u2026 are reserved"}},
      {"forEach problems",
       AgentKind::Telegraf,
       [](TemplateSpec& s) {
         // The tag of inputs.a is refused because it equals this useTag; "host" on inputs.b is
         // reserved by itself. For each instance the parameter finding comes before the tag
         // finding, and the comparison across instances comes last.
         s.useTag = "use";
         s.params["ports"] = param(ParamType::String);
         s.instances["inputs.a"] = TemplateInstance{{}, ForEach{"ports", "use"}};
         // An unknown parameter gives only that finding, not a second one about not being a list.
         s.instances["inputs.b"] = TemplateInstance{{}, ForEach{"nothing", "host"}};
       },
       {"template.for_each|spec.instances.\"inputs.a\"|inputs.a: forEach parameter ports is not a list",
        "template.tag|spec.instances.\"inputs.a\"|inputs.a: invalid or reserved forEach tag \"use\"",
        "template.unknown_param|spec.instances.\"inputs.b\"|inputs.b: forEach names no parameter \"nothing\"",
        "template.tag|spec.instances.\"inputs.b\"|inputs.b: invalid or reserved forEach tag \"host\"",
        "template.for_each|spec.instances|every tagged forEach of a template names the same parameter and tag"}},
      {"the same tagged pair twice",
       AgentKind::Telegraf,
       [](TemplateSpec& s) {
         s.params["ports"] = param(ParamType::List);
         // Several instances may repeat over the same list, provided that parameter and tag are
         // both equal.
         s.instances["inputs.a"] = TemplateInstance{{}, ForEach{"ports", "port"}};
         s.instances["inputs.b"] = TemplateInstance{{}, ForEach{"ports", "port"}};
       },
       {}},
      {"one parameter with tags a and b",
       AgentKind::Telegraf,
       [](TemplateSpec& s) {
         s.params["ports"] = param(ParamType::List);
         s.instances["inputs.a"] = TemplateInstance{{}, ForEach{"ports", "a"}};
         s.instances["inputs.b"] = TemplateInstance{{}, ForEach{"ports", "b"}};
       },
       {"template.for_each|spec.instances|every tagged forEach of a template names the same parameter and tag"}},
      {"tags outside telegraf",
       AgentKind::Vector,
       [](TemplateSpec& s) {
         s.instances.clear();
         s.params["ports"] = param(ParamType::List);
         s.instances["sources.file.x"] = TemplateInstance{{}, ForEach{"ports", "port"}};
         // The agent kind and the name are judged separately: a useTag on Vector is reported as
         // misplaced, and "1bad" also as invalid because it starts with a digit. The well-formed
         // tag port gets only the first kind of finding.
         s.useTag = "1bad";
       },
       {"template.tags_telegraf|spec.instances.\"sources.file.x\"|forEach tags are for telegraf templates",
        "template.tags_telegraf|spec.useTag|useTag is for telegraf templates",
        "template.tag|spec.useTag|invalid or reserved useTag \"1bad\""}},
      {"directives",
       AgentKind::Telegraf,
       [](TemplateSpec& s) {
         // Directives are found inside the instance options: param must name a declared parameter,
         // and each has no list to take elements from without a forEach.
         s.instances["inputs.cpu"].instance.options = Json::parse(R"({"a":{"param":"q"},"b":{"each":true}})");
       },
       {"template.reference|spec.instances.\"inputs.cpu\"|inputs.cpu: no parameter \"q\"",
        "template.reference|spec.instances.\"inputs.cpu\"|inputs.cpu: { each = true } needs forEach"}},
  };
  for (const auto& c : cases) {
    TemplateSpec spec = telegraf();
    spec.agentKind = c.kind;
    // The key inputs.cpu belongs to Telegraf, so other kinds start from a three-part key instead.
    // This must come before change, which may clear or extend the instances.
    if (c.kind != AgentKind::Telegraf) {
      spec.instances.clear();
      spec.instances["sources.file.main"] = TemplateInstance{};
    }
    c.change(spec);
    EXPECT_EQ(findings(spec), c.expected) << c.name;
  }
  // A refused key gives only its own finding, whatever else the instance holds.
  TemplateSpec spec = telegraf();
  // The unknown parameter, the bad tag and the missing reference would each be a finding under an
  // accepted key. The expected single line shows that a refused key ends the checks of that
  // instance.
  TemplateInstance instance{{}, ForEach{"nothing", "__bad"}};
  instance.instance.options = Json::parse(R"({"x":{"param":"missing"}})");
  spec.instances["nowhere.cpu"] = instance;
  auto refusal = check_instance_key(AgentKind::Telegraf, "nowhere.cpu");
  // The assertion has to stop the test here, because the expected line below dereferences the
  // refusal. Taking the text from check_instance_key keeps its wording out of this test.
  ASSERT_TRUE(refusal.has_value());
  EXPECT_EQ(findings(spec), Lines{"spec.instance_key|spec.instances.\"nowhere.cpu\"|" + *refusal});
}

TEST(ValidateTemplate, Alerts) {
  struct Case {
    const char* name;
    std::function<void(TemplateSpec&)> change;
    Lines expected;
  };
  const Case cases[] = {
      {"a valid alert with a parameter",
       [](TemplateSpec& s) {
         s.params["maxErrors"] = alert_param();
         s.alerts["HighErrors"] = alert("rate(errors_total[$window]) > $param.maxErrors");
       },
       {}},
      {"absent alert", [](TemplateSpec& s) { s.alerts["Gone"] = alert(std::nullopt, "up{job=\"x\"}"); }, {}},
      {"no useTag: one finding, no alert examined",
       [](TemplateSpec& s) {
         // The loop sets useTag before each change, so it has to be removed here. The bad name,
         // the missing query and the unparsable "(" then go unreported, as the alerts are not
         // examined.
         s.useTag.reset();
         s.alerts["bad name"] = alert(std::nullopt);
         s.alerts["Other"] = alert("(");
       },
       {"template.use_tag|spec.useTag|a template with alerts sets useTag: its alerts tell the uses apart by it"}},
      {"both expr and absent, neither",
       [](TemplateSpec& s) {
         Alert both = alert("x", "y");
         // The invalid window gives no finding of its own: an alert with both queries or neither
         // is reported once and not examined further.
         both.window = "5x";
         s.alerts["Both"] = both;
         s.alerts["Neither"] = alert(std::nullopt);
       },
       {"template.alert|spec.alerts.Both|alert Both has either expr or absent",
        "template.alert|spec.alerts.Neither|alert Neither has either expr or absent"}},
      {"name, durations, labels in order",
       [](TemplateSpec& s) {
         Alert a = alert("x");
         // The invalid window is reported as a duration and then again by the PromQL parser, as it
         // still reaches the rendered query. Position 3:94 counts in that query, since expr is the
         // single character x.
         a.window = "5x";
         a.for_ = "";
         // Of the four names "__x" and "x-y" are refused, the first for its double underscore and
         // the second for its hyphen. A lone "_" is accepted, and so are empty label values.
         a.labels = {{"__x", ""}, {"ok_label", ""}, {"x-y", ""}, {"_", ""}};
         s.alerts["lower"] = a;
       },
       {"template.alert_name|spec.alerts.lower|alert name \"lower\" must match [A-Z][A-Za-z0-9_]*",
        "spec.invalid_duration|spec.alerts.lower.window|alert lower: invalid window \"5x\"",
        "spec.invalid_duration|spec.alerts.lower.for|alert lower: invalid for \"\"",
        "template.alert_label|spec.alerts.lower|alert lower: invalid label \"__x\"",
        "template.alert_label|spec.alerts.lower|alert lower: invalid label \"x-y\"",
        "template.promql|spec.alerts.lower|alert lower: 3:94: bad number or duration syntax: \"5x\""}},
      {"references to non-alert and missing parameters",
       [](TemplateSpec& s) {
         // A parameter that exists but is not marked for alerts gives the same finding as one that
         // does not exist.
         s.params["plain"] = param(ParamType::Number);
         s.alerts["Refs"] = alert("$param.plain > $param.missing");
       },
       {"template.alert_param|spec.alerts.Refs|alert Refs: $param.plain is no alert parameter",
        "template.alert_param|spec.alerts.Refs|alert Refs: $param.missing is no alert parameter",
        // A reference must follow an operator: the sub-query starts with on (...).
        "template.promql|spec.alerts.Refs|alert Refs: 1:2: unexpected keyword \"on\""}},
      {"invalid PromQL, in expr and in absent",
       [](TemplateSpec& s) {
         // rate needs a range such as x[5m]. The x is the sixth character of expr but is reported
         // at column 7, because the query parsed has an opening parenthesis in front. Absent is
         // expected first since alerts are visited in name order.
         s.alerts["Expr"] = alert("rate(x)");
         s.alerts["Absent"] = alert(std::nullopt, "x{a=~\"(\"}");
       },
       {"template.promql|spec.alerts.Absent|alert Absent: 2:37: invalid regular expression \"(\": missing ): ^(?:()$",
        "template.promql|spec.alerts.Expr|alert Expr: 1:7: expected type range vector in call to function "
        "\"rate\", got instant vector"}},
      {"keyword tags in the skeleton",
       [](TemplateSpec& s) {
         // Both offset and bool are PromQL keywords. The rendered query uses the tags as label
         // names, and it must still parse with them.
         s.useTag = "offset";
         s.params["ports"] = param(ParamType::List);
         s.instances["inputs.p"] = TemplateInstance{{}, ForEach{"ports", "bool"}};
         s.alerts["Keywords"] = alert("x");
       },
       {}},
  };
  for (const auto& c : cases) {
    TemplateSpec spec = telegraf();
    spec.useTag = "use";
    c.change(spec);
    EXPECT_EQ(findings(spec), c.expected) << c.name;
  }
  TemplateSpec vector;
  vector.agentKind = AgentKind::Vector;
  vector.instances["sources.file.x"] = TemplateInstance{};
  // This alert has a bad name and no query, yet only the agent kind is reported: outside Telegraf
  // the alerts are not examined one by one.
  vector.alerts["bad name"] = alert(std::nullopt);
  EXPECT_EQ(findings(vector), Lines{"template.alerts_telegraf|spec.alerts|alerts are for telegraf templates"});
}

TEST(ValidateTemplate, RunsFromTheSpecRules) {
  const std::string body =
      "agentKind = \"telegraf\"\nuseTag = \"use\"\n"
      "[spec.params.maxLoad]\ntype = \"number\"\nalert = true\n"
      "[spec.instances.\"inputs.cpu\"]\noptions = { percpu = true }\n"
      "[spec.alerts.HighLoad]\nexpr = \"load1 > $param.maxLoad\"\nwindow = \"5m\"\nfor = \"1m\"\n"
      "[spec.alerts.Broken]\nexpr = \"load1 >\"\nwindow = \"5m\"\nfor = \"1m\"\n";
  // HighLoad is valid and must add nothing. For Broken the parser sees "(load1 >)", where the
  // closing parenthesis is column 9, so the missing operand is reported there.
  EXPECT_EQ(testing::rule_findings("templates/t.toml", testing::spec_text("Template", "t", body)),
            Lines{"template.promql|spec.alerts.Broken|alert Broken: 1:9: unexpected right parenthesis ')'"});
}

TEST(CheckParamValue, ByType) {
  struct Case {
    ParamType type;
    const char* json;
    std::optional<std::string> failure;
  };
  // An empty failure means that the value is accepted. The pairs mark the borders between types: a
  // number may be whole, an integer may not be written 5.0, and an object whose only key is a
  // string secretRef is a secret and no table. A secret may carry further keys, but its secretRef
  // must be a string.
  const Case cases[] = {
      {ParamType::String, R"("a")", std::nullopt},
      {ParamType::String, R"(1)", "expected a string"},
      {ParamType::Integer, R"(5)", std::nullopt},
      {ParamType::Integer, R"(-5)", std::nullopt},
      {ParamType::Integer, R"(5.0)", "expected a integer"},
      {ParamType::Number, R"(5.5)", std::nullopt},
      {ParamType::Number, R"(5)", std::nullopt},
      {ParamType::Number, R"("5")", "expected a number"},
      {ParamType::Boolean, R"(false)", std::nullopt},
      {ParamType::Boolean, R"(0)", "expected a boolean"},
      {ParamType::Duration, R"("1h30m")", std::nullopt},
      {ParamType::Duration, R"("5x")", "expected a duration"},
      {ParamType::List, R"([])", std::nullopt},
      {ParamType::List, R"({})", "expected a list"},
      {ParamType::Table, R"({})", std::nullopt},
      {ParamType::Table, R"({"secretRef":"s"})", "expected a table"},
      {ParamType::Secret, R"({"secretRef":"s","x":1})", std::nullopt},
      {ParamType::Secret, R"({"secretRef":1})", "expected a secret"},
      {ParamType::Secret, R"("s")", "expected a secret"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(check_param_value(param(c.type), Json::parse(c.json)), c.failure) << c.json;
  }
  Param restricted = param(ParamType::String);
  restricted.values = {"a", "b"};
  EXPECT_EQ(check_param_value(restricted, "b"), std::nullopt);
  // Values are compared with case, so "A" does not match "a".
  EXPECT_EQ(check_param_value(restricted, "A"), "\"A\" is not one of a, b");
  // The type is checked before the list, so a number gives the type failure and not the one about
  // allowed values.
  EXPECT_EQ(check_param_value(restricted, 1), "expected a string");
}

}  // namespace
}  // namespace wick
