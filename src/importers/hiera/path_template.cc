#include "importers/hiera/path_template.h"

#include <set>
#include <tuple>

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

// A backtracking match of segments against a path. Variables match any
// text, so whether the rest matches from a given place never depends on
// what was captured before it; a place that failed once is remembered and
// not tried again. Without that, several wildcards or variables in one path
// component made the search exponential in their number.
class TemplateMatcher {
 public:
  TemplateMatcher(const std::vector<PathTemplateSegment>& segments, std::string_view path,
                  std::vector<Capture>& captures)
      : segments_(segments), path_(path), captures_(captures) {}

  // The segments from `index` on, against the path from `at` on.
  bool from(std::size_t index, std::size_t at) {
    if (index == segments_.size()) return at == path_.size();
    if (std::holds_alternative<TemplateLiteral>(segments_[index])) return literal(index, 0, at);
    if (!failed_.emplace(index, 0, at).second) return false;
    const std::string_view path = path_.substr(at);
    const auto& variable = std::get<TemplateVariable>(segments_[index]);
    std::size_t limit = std::min(path.find('/'), path.size());
    for (std::size_t n = 1; n <= limit; ++n) {
      captures_.emplace_back(variable.name, std::string(path.substr(0, n)));
      if (from(index + 1, at + n)) return true;
      captures_.pop_back();
    }
    return false;
  }

 private:
  // The literal of segment `index` from its byte `offset` on, then the
  // segments after it.
  bool literal(std::size_t index, std::size_t offset, std::size_t at) {
    if (!failed_.emplace(index, offset, at).second) return false;
    const std::string_view text = std::string_view(std::get<TemplateLiteral>(segments_[index]).text).substr(offset);
    std::string_view path = path_.substr(at);
    std::size_t star = text.find('*');
    std::string_view fixed = text.substr(0, star);
    if (path.substr(0, fixed.size()) != fixed) return false;
    path.remove_prefix(fixed.size());
    at += fixed.size();
    if (star == std::string_view::npos) return from(index + 1, at);
    std::size_t limit = std::min(path.find('/'), path.size());
    for (std::size_t n = 0; n <= limit; ++n) {
      if (literal(index, offset + star + 1, at + n)) return true;
    }
    return false;
  }

  const std::vector<PathTemplateSegment>& segments_;
  std::string_view path_;
  std::vector<Capture>& captures_;
  // (segment, offset in its literal, offset in the path)
  std::set<std::tuple<std::size_t, std::size_t, std::size_t>> failed_;
};

std::string_view strip_all(std::string_view text, std::string_view prefix) {
  while (text.substr(0, prefix.size()) == prefix && !prefix.empty()) text.remove_prefix(prefix.size());
  return text;
}

}  // namespace

bool match_path_template(const std::vector<PathTemplateSegment>& segments, std::string_view path,
                         std::vector<Capture>& captures) {
  captures.clear();
  return TemplateMatcher(segments, path, captures).from(0, 0);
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
