#include "commands/explain/explain_text.h"

#include "spec/inline_value.h"

namespace wick {
namespace {

std::string step_source(const ExplainStep& step) {
  if (!step.template_file || !step.use) return step.file;
  std::string source = *step.template_file + " via " + step.file + " (use " + *step.use;
  for (std::size_t i = 0; i < step.target_sets.size(); ++i) {
    source += (i == 0 ? ", reading " : ", ") + step.target_sets[i];
  }
  return source + ")";
}

std::string step_rank(const ExplainStep& step) {
  std::string rank = step.precedence ? std::to_string(*step.precedence) : "route";
  if (step.directive) rank += ", " + *step.directive;
  return "  (" + rank + ")";
}

}  // namespace

std::string render_explain_text(const std::vector<ExplainEntry<ExplainStep>>& entries) {
  std::string out;
  for (const auto& entry : entries) {
    out += entry.path + " = " + (entry.value ? write_inline_value(*entry.value) : "(removed)") + "\n";
    for (const ExplainStep& step : entry.steps) {
      out += "  \u2190 " + step_source(step) + step_rank(step);
      if (step.value) out += " " + write_inline_value(*step.value);
      out += "\n";
    }
  }
  return out;
}

}  // namespace wick
