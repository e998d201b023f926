/*
 * Tests the recognition of directive tables and the walk that checks them. The first table feeds
 * single JSON values to the parser and compares the parsed directive, or its absence. The second
 * runs whole option trees against a small fixed template and compares the list of error texts, so
 * the order of the walk and the number of reports count as well. The template's agent kind varies
 * by case, because some directives depend on it.
 */
#include "checks/template_directives.h"

#include <gtest/gtest.h>

#include "core/json.h"
#include "spec/kind_spec.h"

namespace wick {
namespace {

// The near misses matter most here: a table that looks like a directive but has a further key, a
// wrong type or `each` set to false must come back as nothing, because the walk then treats it as
// ordinary options and looks inside.
TEST(ParseTemplateDirectives, RecognisesEachForm) {
  struct Case {
    const char* name;
    const char* json;
    std::optional<TemplateDirective> directive;
  };
  const Case cases[] = {
      {"param", R"({"param":"p"})", ParamDirective{"p", std::nullopt}},
      {"param with format", R"({"param":"p","format":"{}s"})", ParamDirective{"p", "{}s"}},
      {"format not a text is ignored", R"({"param":"p","format":5})", ParamDirective{"p", std::nullopt}},
      {"param beside another key", R"({"param":"p","default":1})", std::nullopt},
      {"param not a text", R"({"param":1})", std::nullopt},
      {"each", R"({"each":true,"format":"x"})", EachDirective{"x"}},
      {"each false", R"({"each":false})", std::nullopt},
      {"param and each", R"({"param":"p","each":true})", std::nullopt},
      {"component", R"({"component":"c"})", ComponentDirective{"c"}},
      {"component beside another key", R"({"component":"c","format":"x"})", std::nullopt},
      {"tagKeys keeps texts", R"({"tagKeys":["a",1,"b",null]})", TagKeysDirective{{"a", "b"}}},
      {"tagKeys not an array", R"({"tagKeys":"a"})", std::nullopt},
      {"not a table", R"(["param"])", std::nullopt},
      {"empty table", R"({})", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parse_template_directives(Json::parse(c.json)), c.directive) << c.name;
  }
}

// Holds the template and runs one check against it. The error list is created anew in each call,
// so nothing carries over between checks.
struct DirectiveFixture {
  TemplateSpec spec;
  std::vector<std::string> check(const char* instance_key, const char* options_json) {
    std::vector<std::string> errors;
    const TemplateInstance& instance = spec.instances.at(instance_key);
    // The instance key must be one the fixture holds. The telegraf flag is derived from the agent
    // kind just as validate_template does it, so the two cannot disagree in a case.
    DirectiveContext context{spec, errors, instance_key, instance, spec.agentKind == AgentKind::Telegraf};
    // The parsed JSON is a temporary that lives until the call returns. That is long enough, since
    // the errors are strings of their own and do not point into it.
    check_template_directives(Json::parse(options_json), context);
    return errors;
  }
};

// The smallest template that tells the rules apart: one parameter, p, one instance without forEach
// and one with it. A component may refer to the first but not to the second, and `each` is
// accepted in the second but not in the first.
DirectiveFixture make_fixture(AgentKind kind) {
  DirectiveFixture f;
  f.spec.agentKind = kind;
  f.spec.params["p"] = Param{};
  f.spec.instances["sources.a.x"] = TemplateInstance{};
  f.spec.instances["sources.b.x"] = TemplateInstance{{}, ForEach{"p", std::nullopt}};
  return f;
}

// The order case writes z before a but expects a's errors first. The walk takes the array under a,
// finds q inside the nested table and then r, and comes to z's q last. The same missing parameter
// is reported once for each place that names it.
TEST(CheckTemplateDirectives, TestsEveryDirectiveFound) {
  struct Case {
    const char* name;
    AgentKind kind;
    const char* instance;
    const char* options;
    std::vector<std::string> errors;
  };
  const Case cases[] = {
      {"known parameter", AgentKind::Vector, "sources.a.x", R"({"v":{"param":"p","format":5}})", {}},
      {"missing parameters in key order, inside arrays and tables",
       AgentKind::Vector,
       "sources.a.x",
       R"({"z":{"param":"q"},"a":[{"deep":{"param":"q"}}, {"param":"r"}]})",
       {"sources.a.x: no parameter \"q\"", "sources.a.x: no parameter \"r\"", "sources.a.x: no parameter \"q\""}},
      {"not a directive: walked into",
       AgentKind::Vector,
       "sources.a.x",
       R"({"param":"p","default":{"param":"q"}})",
       {"sources.a.x: no parameter \"q\""}},
      {"a directive's contents are not walked",
       AgentKind::Vector,
       "sources.a.x",
       R"({"tagKeys":[{"param":"q"}]})",
       {"sources.a.x: tagKeys is for telegraf templates"}},
      {"each without forEach, once per table",
       AgentKind::Vector,
       "sources.a.x",
       R"([{"each":true},{"each":true}])",
       {"sources.a.x: { each = true } needs forEach", "sources.a.x: { each = true } needs forEach"}},
      {"each with forEach", AgentKind::Vector, "sources.b.x", R"({"each":true})", {}},
      {"component in telegraf",
       AgentKind::Telegraf,
       "sources.a.x",
       R"({"component":"nowhere"})",
       {"sources.a.x: component references are for vector and logstash templates"}},
      {"component to itself", AgentKind::Logstash, "sources.a.x", R"({"component":"sources.a.x"})", {}},
      {"component to an instance with forEach",
       AgentKind::Vector,
       "sources.a.x",
       R"({"component":"sources.b.x"})",
       {"sources.a.x: component \"sources.b.x\" is no instance of the template without forEach"}},
      {"component to no instance",
       AgentKind::Vector,
       "sources.a.x",
       R"({"component":"x"})",
       {"sources.a.x: component \"x\" is no instance of the template without forEach"}},
      {"tagKeys in telegraf", AgentKind::Telegraf, "sources.a.x", R"({"tagKeys":[1,{"x":2}]})", {}},
  };
  for (const auto& c : cases) {
    // Each case gets a fixture of its own, as the agent kind is part of the case.
    DirectiveFixture f = make_fixture(c.kind);
    EXPECT_EQ(f.check(c.instance, c.options), c.errors) << c.name;
  }
}

}  // namespace
}  // namespace wick
