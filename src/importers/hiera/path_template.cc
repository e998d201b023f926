#include "importers/hiera/path_template.h"

#include "core/unicode.h"

namespace wick {

std::vector<PathTemplateSegment> parse_path_template(std::string_view text) {
  std::vector<PathTemplateSegment> segments;
  while (!text.empty()) {
    std::size_t open = text.find("%{");
    if (open == std::string_view::npos) break;
    std::size_t close = text.find('}', open + 2);
    if (close == std::string_view::npos) break;
    if (open > 0) segments.push_back(TemplateLiteral{std::string(text.substr(0, open))});
    segments.push_back(TemplateVariable{std::string(text.substr(open + 2, close - open - 2))});
    text.remove_prefix(close + 1);
  }
  if (!text.empty()) segments.push_back(TemplateLiteral{std::string(text)});
  return segments;
}

namespace {

bool match_from(const std::vector<PathTemplateSegment>& segments, std::size_t index, std::string_view path,
                std::vector<Capture>& captures);

// A literal from `literal` on, then the segments after `index`.
bool match_literal(const std::vector<PathTemplateSegment>& segments, std::size_t index, std::string_view literal,
                   std::string_view path, std::vector<Capture>& captures) {
  std::size_t star = literal.find('*');
  std::string_view fixed = literal.substr(0, star);
  if (path.substr(0, fixed.size()) != fixed) return false;
  path.remove_prefix(fixed.size());
  if (star == std::string_view::npos) return match_from(segments, index + 1, path, captures);
  std::string_view rest = literal.substr(star + 1);
  std::size_t limit = std::min(path.find('/'), path.size());
  for (std::size_t n = 0; n <= limit; ++n) {
    if (match_literal(segments, index, rest, path.substr(n), captures)) return true;
  }
  return false;
}

bool match_from(const std::vector<PathTemplateSegment>& segments, std::size_t index, std::string_view path,
                std::vector<Capture>& captures) {
  if (index == segments.size()) return path.empty();
  if (const auto* literal = std::get_if<TemplateLiteral>(&segments[index])) {
    return match_literal(segments, index, literal->text, path, captures);
  }
  const auto& variable = std::get<TemplateVariable>(segments[index]);
  std::size_t limit = std::min(path.find('/'), path.size());
  for (std::size_t n = 1; n <= limit; ++n) {
    captures.emplace_back(variable.name, std::string(path.substr(0, n)));
    if (match_from(segments, index + 1, path.substr(n), captures)) return true;
    captures.pop_back();
  }
  return false;
}

std::string_view strip_all(std::string_view text, std::string_view prefix) {
  while (text.substr(0, prefix.size()) == prefix && !prefix.empty()) text.remove_prefix(prefix.size());
  return text;
}

}  // namespace

bool match_path_template(const std::vector<PathTemplateSegment>& segments, std::string_view path,
                         std::vector<Capture>& captures) {
  captures.clear();
  return match_from(segments, 0, path, captures);
}

std::string label_key_for_variable(std::string_view variable, const std::map<std::string, std::string>& facts) {
  std::string_view name = trim(variable);
  if (auto it = facts.find(std::string(name)); it != facts.end()) return it->second;
  name = strip_all(name, "::");
  name = strip_all(name, "facts.");
  name = strip_all(name, "trusted.extensions.");
  if (auto it = facts.find(std::string(name)); it != facts.end()) return it->second;
  if (name == "fqdn" || name == "clientcert" || name == "networking.fqdn" || name == "trusted.certname") {
    return "host.name";
  }
  return std::string(name);
}

}  // namespace wick
