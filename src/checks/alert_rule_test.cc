/*
 * Compares rendered PromQL as exact text, so even a changed space or line feed in the renderer
 * fails here. The helpers build the smallest alert or instance a case needs and spell out the
 * expected parameter sub-query, with template t, version v and a 5m window written into it. An
 * empty spec leaves host as the sole identity label. Some tests compare the whole rule, others cut
 * out the expression line.
 */
#include "checks/alert_rule.h"

#include <gtest/gtest.h>

#include "promql/check_promql.h"
#include "spec/kind_spec.h"

namespace wick {
namespace {

// The applied query for an empty spec without extra labels, the form that has no topk part.
const std::string kApplied =
    "max by (host) (max_over_time(glimmerwick_use_applied{template=\"t\",template_version=\"v\"}[5m]))";

Alert expr_alert(std::string expr, std::string window = "5m") {
  Alert alert;
  alert.expr = std::move(expr);
  alert.window = std::move(window);
  return alert;
}

// A nullopt tag gives an instance whose forEach adds no identity label.
TemplateInstance tagged(std::string param, std::optional<std::string> tag) {
  TemplateInstance instance;
  instance.for_each = ForEach{std::move(param), std::move(tag)};
  return instance;
}

// Takes the metric name already in snake case, so the cases check the name conversion as well.
std::string param_query(const std::string& labels, const std::string& metric) {
  return "on (" + labels + ") group_left () max by (" + labels + ") (max_over_time(glimmerwick_use_" + metric +
         "{template=\"t\",template_version=\"v\"}[5m]))";
}

TEST(RenderAlertRule, WorkedExample) {
  TemplateSpec spec;
  const Alert alert = expr_alert("rate(errors_total[$window]) > $param.maxErrors");
  const std::string expected =
      "(rate(errors_total[5m]) > on (host) group_left () max by (host) "
      "(max_over_time(glimmerwick_use_max_errors{template=\"t\",template_version=\"v\"}[5m])))\n"
      "* on (host) group_left ()\n" +
      kApplied;
  EXPECT_EQ(render_alert_rule("t", "v", spec, alert, {}), expected);
  // The renderer does not check its own output, so the worked example is also passed through the
  // PromQL check.
  EXPECT_EQ(check_promql(expected), std::nullopt);

  spec.useTag = "use";
  std::string with_tag = expected;
  // The search may resume at the same place because "(host, use)" no longer contains "(host)";
  // otherwise the loop would not end.
  for (std::size_t at = with_tag.find("(host)"); at != std::string::npos; at = with_tag.find("(host)", at)) {
    with_tag.replace(at, 6, "(host, use)");
  }
  EXPECT_EQ(render_alert_rule("t", "v", spec, alert, {}), with_tag);
}

TEST(RenderAlertRule, AbsentForm) {
  TemplateSpec spec;
  Alert alert = expr_alert("ignored > $param.x");
  // Both markers must come out untouched, and the expr, though set, must not show up at all.
  alert.absent = "up{job=\"x\"} $window $param.y";
  EXPECT_EQ(render_alert_rule("t", "v", spec, alert, {}),
            kApplied + "\nunless on (host) max_over_time(up{job=\"x\"} $window $param.y[5m])");
}

TEST(RenderAlertRule, ExtraLabels) {
  TemplateSpec spec;
  spec.useTag = "use";
  // Instances are visited in key order: inputs.a has no tag, inputs.b supplies disk, and inputs.c
  // comes too late to count. Of the extra labels below, host and disk drop out as identity labels,
  // which leaves region, zone, region.
  spec.instances["inputs.a"] = tagged("ports", std::nullopt);
  spec.instances["inputs.b"] = tagged("disks", "disk");
  spec.instances["inputs.c"] = tagged("other", "other");
  const Alert alert = expr_alert("x");
  const std::string matcher = "{template=\"t\",template_version=\"v\"}";
  EXPECT_EQ(render_alert_rule("t", "v", spec, alert, {"region", "host", "disk", "zone", "region"}),
            "(x)\n"
            "* on (host, use, disk) group_left (region, zone, region)\n"
            "(max by (host, use, disk, region, zone, region) (max_over_time(glimmerwick_use_applied" +
                matcher +
                "[5m]))\n"
                "and on (host, use, disk, region, zone, region) topk by (host, use, disk) (1, max by (host, use, disk, "
                "region, zone, region) (max_over_time(timestamp(glimmerwick_use_applied" +
                matcher + ")[5m:]))))");
  // Extra labels that are all identity labels change nothing.
  EXPECT_EQ(render_alert_rule("t", "v", spec, alert, {"use", "host"}), render_alert_rule("t", "v", spec, alert, {}));
}

TEST(RenderAlertRule, ExpressionLine) {
  struct Case {
    const char* name;
    std::string expr;
    std::string window;
    std::string line;
  };
  // The two cases with a and ab guard against a short name matching the start of a longer one. In
  // the last case the window brings in the reference: it is replaced once, and the copy inside the
  // new sub-query stays.
  const Case cases[] = {
      {"window alone", "$window", "5m", "(5m)"},
      {"white space trimmed", " \n x > 1 \t", "5m", "(x > 1)"},
      {"same parameter twice", "$param.a + $param.a", "5m",
       "(" + param_query("host", "a") + " + " + param_query("host", "a") + ")"},
      {"a before ab", "$param.a > $param.ab", "5m",
       "(" + param_query("host", "a") + " > " + param_query("host", "ab") + ")"},
      {"ab before a", "$param.ab > $param.a", "5m",
       "(" + param_query("host", "ab") + " > " + param_query("host", "a") + ")"},
      {"camel case to snake case", "$param.maxCpuLoad", "5m", "(" + param_query("host", "max_cpu_load") + ")"},
      {"no name", "x > $param.-1", "5m", "(x > " + param_query("host", "") + "-1)"},
      {"reference inside the window", "x[$window]", "$param.a",
       "(x[on (host) group_left () max by (host) (max_over_time(glimmerwick_use_a"
       "{template=\"t\",template_version=\"v\"}[$param.a]))])"},
  };
  TemplateSpec spec;
  for (const auto& c : cases) {
    std::string rendered = render_alert_rule("t", "v", spec, expr_alert(c.expr, c.window), {});
    // Cuts the rule off before the join, so a case states only the bracketed expression.
    EXPECT_EQ(rendered.substr(0, rendered.find("\n* on")), c.line) << c.name;
  }
  // With neither expr nor absent set, the brackets stay empty.
  EXPECT_EQ(render_alert_rule("t", "v", spec, Alert{.window = "5m"}, {}).substr(0, 3), "()\n");
}

TEST(RenderAlertRule, ReferenceInsideTheWindowFollowsFirstOccurrence) {
  // The window puts a reference into each sub-query; the next reference
  // then replaces that one, the first occurrence left in the text.
  TemplateSpec spec;
  // Two references are collected, so there are two replacements. The first turns the leading
  // reference into a sub-query whose range is again "$param.a"; the second hits that inner one,
  // and the reference after ">" is left as it was.
  std::string rendered = render_alert_rule("t", "v", spec, expr_alert("$param.a > $param.a", "$param.a"), {});
  std::string line = rendered.substr(0, rendered.find("\n"));
  const std::string inner =
      "on (host) group_left () max by (host) (max_over_time(glimmerwick_use_a"
      "{template=\"t\",template_version=\"v\"}[";
  EXPECT_EQ(line, "(" + inner + inner + "$param.a]))])) > $param.a)");
}

TEST(RenderAlertRule, QuotesTemplateNameAndVersion) {
  TemplateSpec spec;
  std::string rendered = render_alert_rule("a\"b\\c", "1\"", spec, expr_alert("x"), {});
  // The raw name is a"b\c and the raw version is 1", so three characters gain a backslash inside
  // the matcher.
  EXPECT_NE(rendered.find("{template=\"a\\\"b\\\\c\",template_version=\"1\\\"\"}"), std::string::npos) << rendered;
  EXPECT_NE(rendered.back(), '\n');
}

TEST(FindParamReferences, InOrderWithRepeats) {
  struct Case {
    const char* text;
    std::vector<std::string> names;
  };
  // A name ends at the first character outside its set, so "$param.a.b" gives a, and a non-ASCII
  // letter straight after the dot gives an empty name. Without the dot there is no reference.
  const Case cases[] = {
      {"", {}},
      {"$param", {}},
      {"$param.a_1 > $param.b + $param.a_1", {"a_1", "b", "a_1"}},
      {"$param.", {""}},
      {"$param.$param.x", {"", "x"}},
      {"$param.a.b", {"a"}},
      {"$param.é", {""}},
  };
  for (const auto& c : cases) EXPECT_EQ(find_param_references(c.text), c.names) << c.text;
}

TEST(QuotePromqlString, EscapesBackslashAndQuoteOnly) {
  EXPECT_EQ(quote_promql_string(""), "\"\"");
  // The line feed and the single quote pass through unchanged.
  EXPECT_EQ(quote_promql_string("a\"b\\c\n'"), "\"a\\\"b\\\\c\n'\"");
}

}  // namespace
}  // namespace wick
