// The path templates of a Hiera level ("nodes/%{trusted.certname}.yaml"):
// literal text with '*' wildcards, and variables whose matched text becomes
// a label of the layer's selector.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace wick {

struct TemplateLiteral {
  std::string text;
  bool operator==(const TemplateLiteral&) const = default;
};
struct TemplateVariable {
  std::string name;
  bool operator==(const TemplateVariable&) const = default;
};
using PathTemplateSegment = std::variant<TemplateLiteral, TemplateVariable>;

// (variable name as written, matched text)
using Capture = std::pair<std::string, std::string>;

std::vector<PathTemplateSegment> parse_path_template(std::string_view text);

// Whether the segments consume the whole '/'-separated path; wildcards and
// variables never cover a '/', and take the shortest choice that lets the
// rest match. On success `captures` holds the variables' texts in order.
bool match_path_template(const std::vector<PathTemplateSegment>& segments, std::string_view path,
                         std::vector<Capture>& captures);

// The label a path variable stands for: --fact first, then without the
// "::", "facts." and "trusted.extensions." prefixes; fqdn-like facts are
// host.name.
std::string label_key_for_variable(std::string_view variable, const std::map<std::string, std::string>& facts);

}  // namespace wick
