/*
 * Builds the text of an alert rule by joining strings; nothing here parses PromQL.
 * render_alert_rule first fixes the identity labels, on which the joins and groupings rest, then
 * builds the query of the applied metric. An absent alert ends there. Otherwise the window marker
 * is replaced, the parameter references are collected from that result, and each becomes a
 * sub-query over its own metric. The bracketed expression is finally multiplied by the applied
 * query, which lends it the extra labels.
 */
#include "checks/alert_rule.h"

#include <algorithm>

#include "core/text.h"
#include "core/unicode.h"
#include "spec/kind_spec.h"
#include "spec/name_case.h"

namespace wick {
namespace {

constexpr std::string_view kMetricPrefix = "glimmerwick_use";
constexpr std::string_view kParamMarker = "$param.";
constexpr std::string_view kWindowMarker = "$window";

bool is_name_char(char c) { return is_ascii_alnum(c) || c == '_'; }

// host, then the template's useTag, then the tag of the first tagged
// forEach in key order.
std::vector<std::string> identity_labels(const TemplateSpec& spec) {
  std::vector<std::string> labels{"host"};
  if (spec.useTag) labels.push_back(*spec.useTag);
  for (const auto& [key, instance] : spec.instances) {
    if (instance.for_each && instance.for_each->tag) {
      labels.push_back(*instance.for_each->tag);
      break;
    }
  }
  return labels;
}

// Goes through the text once and does not look again at what it put in, so a replacement that
// holds the marker is not expanded a second time. `from` must not be empty, or the search would
// never move on.
void replace_all(std::string& text, std::string_view from, std::string_view to) {
  std::string out;
  std::size_t start = 0;
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, start)) {
    out.append(text, start, at - start);
    out += to;
    start = at + from.size();
  }
  out.append(text, start);
  text = std::move(out);
}

}  // namespace

std::vector<std::string> find_param_references(std::string_view expression) {
  std::vector<std::string> names;
  for (std::size_t at = expression.find(kParamMarker); at != std::string_view::npos;
       at = expression.find(kParamMarker, at + kParamMarker.size())) {
    // A name cannot hold '$', so resuming the search right after the marker skips no reference:
    // "$param.$param.x" yields an empty name, then "x".
    std::size_t end = at + kParamMarker.size();
    while (end < expression.size() && is_name_char(expression[end])) ++end;
    names.emplace_back(expression.substr(at + kParamMarker.size(), end - at - kParamMarker.size()));
  }
  return names;
}

std::string quote_promql_string(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out + "\"";
}

std::string render_alert_rule(std::string_view template_name, std::string_view template_version,
                              const TemplateSpec& spec, const Alert& alert,
                              const std::vector<std::string>& extra_labels) {
  const std::vector<std::string> identity = identity_labels(spec);
  std::vector<std::string> extra;
  for (const auto& label : extra_labels) {
    // PromQL refuses a label named both in on and in group_left, so identity labels are dropped
    // here; repeats among the others stay.
    if (std::find(identity.begin(), identity.end(), label) == identity.end()) extra.push_back(label);
  }
  std::vector<std::string> grouping = identity;
  grouping.insert(grouping.end(), extra.begin(), extra.end());
  const std::string I = joined(identity, ", ");
  const std::string X = joined(extra, ", ");
  const std::string G = joined(grouping, ", ");
  const std::string& W = alert.window;
  const std::string M = "{template=" + quote_promql_string(template_name) +
                        ",template_version=" + quote_promql_string(template_version) + "}";
  const std::string P(kMetricPrefix);

  std::string applied = "max by (" + G + ") (max_over_time(" + P + "_applied" + M + "[" + W + "]))";
  // With extra labels one identity may have several series, which the right side of a group_left
  // join must not have. topk keeps the one with the latest sample in the window. The timestamps
  // need the subquery form, as in [5m:], because a plain range applies only to a selector.
  if (!extra.empty()) {
    applied = "(" + applied + "\nand on (" + G + ") topk by (" + I + ") (1, max by (" + G +
              ") (max_over_time(timestamp(" + P + "_applied" + M + ")[" + W + ":]))))";
  }

  // The alert's expr plays no part in this form, and markers inside absent stay as written.
  if (alert.absent) {
    return applied + "\nunless on (" + I + ") max_over_time(" + *alert.absent + "[" + W + "])";
  }

  std::string expr = alert.expr.value_or("");
  // Has to come before the references are collected, so that those inside the window count too.
  replace_all(expr, kWindowMarker, W);
  // Each reference replaces the first occurrence of its pattern, so every
  // occurrence is replaced once even when one name is a prefix of another.
  auto replacement = [&](const std::string& name) {
    return "on (" + I + ") group_left () max by (" + I + ") (max_over_time(" + P + "_" + camel_to_snake(name) + M +
           "[" + W + "]))";
  };
  const std::vector<std::string> names = find_param_references(expr);
  std::string rendered;
  if ((I + M + W).find(kParamMarker) == std::string::npos) {
    // No replacement holds a reference, so the first occurrence left always
    // lies after the last replacement: one pass, linear in the text.
    std::size_t rest = 0;
    for (const auto& name : names) {
      // For "$param.ab > $param.a" the names are ab and a: the first match is at 0 and ends at 9,
      // the second is found at 12.
      std::size_t at = expr.find(std::string(kParamMarker) + name, rest);
      rendered.append(expr, rest, at - rest);
      rendered += replacement(name);
      rest = at + kParamMarker.size() + name.size();
    }
    rendered.append(expr, rest);
  } else {
    rendered = expr;
    for (const auto& name : names) {
      std::string pattern = std::string(kParamMarker) + name;
      std::size_t at = rendered.find(pattern);
      if (at != std::string::npos) rendered.replace(at, pattern.size(), replacement(name));
    }
  }

  // Without the brackets "x > 1" would be read as x > (1 * ...), since * binds tighter than a
  // comparison.
  return "(" + std::string(trim(rendered)) + ")\n* on (" + I + ") group_left (" + X + ")\n" + applied;
}

}  // namespace wick
