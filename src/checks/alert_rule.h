// The PromQL of a template alert: the alert's expression joined with the
// metric of applied templates, its parameter references turned into
// sub-queries of the use metrics.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace wick {

struct Alert;
struct TemplateSpec;

// The rule of `alert` for one template name and version, carrying the
// extra labels of the applied metric. Lines joined by line feeds, no final
// line feed. Never fails: references to undeclared parameters are rendered
// too, and invalid PromQL is found only by parsing the result.
std::string render_alert_rule(std::string_view template_name, std::string_view template_version,
                              const TemplateSpec& spec, const Alert& alert,
                              const std::vector<std::string>& extra_labels);

// The names referenced as "$param.<name>", in order of appearance, repeats
// kept; a name is the longest run of ASCII letters, digits and '_' (maybe
// empty).
std::vector<std::string> find_param_references(std::string_view expression);

// The text as a PromQL double-quoted string: backslashes and double quotes
// escaped with a backslash, nothing else.
std::string quote_promql_string(std::string_view text);

}  // namespace wick
