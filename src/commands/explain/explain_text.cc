/*
 * Builds the plain text of an explain answer from entries that are already read. For each entry it
 * writes a setting line, then one line per step that joins the step's source, its rank and, if
 * present, its value. Steps keep the order they come in, so whoever fills the entries decides
 * which one stands first.
 */
#include "commands/explain/explain_text.h"

#include "output/indented_lines.h"
#include "output/terminal_text.h"
#include "spec/inline_value.h"

namespace wick {
namespace {

// How far the further lines of a value written over several lines (a
// multi-line string) are indented: under the line it starts on.
constexpr std::size_t kExplainValueContinuation = 4;

std::string step_source(const ExplainStep& step) {
  // Both the template file and the use are needed; with either one absent the step shows its file
  // alone and its target sets are dropped.
  if (!step.template_file || !step.use) return single_line(step.file);
  std::string source =
      single_line(*step.template_file) + " via " + single_line(step.file) + " (use " + single_line(*step.use);
  for (std::size_t i = 0; i < step.target_sets.size(); ++i) {
    source += (i == 0 ? ", reading " : ", ") + single_line(step.target_sets[i]);
  }
  return source + ")";
}

std::string step_rank(const ExplainStep& step) {
  // Only an absent precedence gives `route`; zero and negative ones print as numbers, as in
  // `(-5)`.
  std::string rank = step.precedence ? std::to_string(*step.precedence) : "route";
  if (step.directive) rank += ", " + single_line(*step.directive);
  return "  (" + rank + ")";
}

std::string inline_value_lines(const Json& value) {
  return continued_lines(write_inline_value(value), kExplainValueContinuation);
}

}  // namespace

std::string render_explain_text(const std::vector<ExplainEntry<ExplainStep>>& entries) {
  std::string out;
  for (const auto& entry : entries) {
    out += single_line(entry.path) + " = " + (entry.value ? inline_value_lines(*entry.value) : "(removed)") + "\n";
    for (const ExplainStep& step : entry.steps) {
      out += "  \u2190 " + step_source(step) + step_rank(step);
      if (step.value) out += " " + inline_value_lines(*step.value);
      out += "\n";
    }
  }
  return out;
}

}  // namespace wick
