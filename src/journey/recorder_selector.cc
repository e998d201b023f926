/*
 * Sorts recorder selectors into typed ones by prefix and picks the best per step.
 * choose_step_selector gathers the string parts of each entry, converts each non-empty list and
 * orders the results by the rank that conversion assigned: aria 0, text 1, CSS 2, xpath or a lone
 * pierce 3, several parts 4, a bare "aria/" 5. A single part without a known prefix falls back to
 * CSS.
 */
#include "journey/recorder_selector.h"

#include <algorithm>
#include <string_view>

#include "core/json.h"

namespace wick {
namespace {

// substr clamps its count, so a string shorter than the prefix compares unequal instead of
// throwing.
bool starts_with(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// The caller must have checked the "aria/" prefix, as the first five characters are dropped
// unseen.
ConvertedSelector aria_selector(const std::string& s, std::string source) {
  const std::string_view r = std::string_view(s).substr(5);
  if (r.empty()) return {CssSelector{s}, 5, std::move(source)};
  if (r.size() == 1) return {RoleNameSelector{std::nullopt, std::string(r)}, 0, std::move(source)};
  constexpr std::string_view kMarker = "[role=\"";
  constexpr std::string_view kEnd = "\"]";
  RoleNameSelector out{std::nullopt, std::string(r)};
  // The last marker counts: a[role="x"] b[role="y"] gives role y and the name a[role="x"] b.
  const auto p = r.rfind(kMarker);
  // The role lies between the marker and the closing quote; a marker whose
  // own quote is the closing one leaves no room for it, and the part then
  // reads as a name without a role.
  if (r.size() >= kEnd.size() && r.substr(r.size() - kEnd.size()) == kEnd && p != std::string_view::npos &&
      p + kMarker.size() <= r.size() - kEnd.size()) {
    // For Submit[role="button"] p is 6 and the size 21, so the role is the 21 - 2 - 6 - 7 = 6
    // characters from index 13.
    out.role = std::string(r.substr(p + kMarker.size(), r.size() - kEnd.size() - p - kMarker.size()));
    // A marker at the very start means no name at all, which differs from an empty name.
    out.name = p == 0 ? std::nullopt : std::optional<std::string>(std::string(r.substr(0, p)));
  }
  return {std::move(out), 0, std::move(source)};
}

}  // namespace

ConvertedSelector convert_recorder_selector(const std::vector<std::string>& parts) {
  std::string source;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) source += " >> ";
    source += parts[i];
  }
  if (parts.empty()) return {CssSelector{}, 2, std::move(source)};
  if (parts.size() > 1) {
    // Only the last part becomes the selector; the parts before it survive in source alone.
    std::string_view last = parts.back();
    if (starts_with(last, "pierce/")) last.remove_prefix(7);
    return {PierceSelector{std::string(last)}, 4, std::move(source)};
  }
  const std::string& s = parts.front();
  if (s.size() < 5) return {CssSelector{s}, 2, std::move(source)};
  if (starts_with(s, "aria/")) return aria_selector(s, std::move(source));
  if (starts_with(s, "text/")) return {TextSelector{s.substr(5)}, 1, std::move(source)};
  if (s.size() == 5) return {CssSelector{s}, 2, std::move(source)};
  if (starts_with(s, "xpath/")) return {XPathSelector{s.substr(6)}, 3, std::move(source)};
  if (s.size() < 7) return {CssSelector{s}, 2, std::move(source)};
  if (starts_with(s, "pierce/")) return {PierceSelector{s.substr(7)}, 3, std::move(source)};
  return {CssSelector{s}, 2, std::move(source)};
}

std::optional<StepSelector> choose_step_selector(const Json& step) {
  const Json& selectors = member_or_null(step, "selectors");
  if (!selectors.is_array()) return std::nullopt;
  std::vector<ConvertedSelector> converted;
  for (const Json& element : selectors) {
    std::vector<std::string> parts;
    if (element.is_array()) {
      for (const Json& part : element) {
        // Dropping non-strings comes before counting parts, so [1, "#a", null] ranks 2 as a single
        // part, not 4 as a list.
        if (part.is_string()) parts.push_back(part.get<std::string>());
      }
    } else if (element.is_string()) {
      parts.push_back(element.get<std::string>());
    }
    if (!parts.empty()) converted.push_back(convert_recorder_selector(parts));
  }
  if (converted.empty()) return std::nullopt;
  std::stable_sort(converted.begin(), converted.end(),
                   [](const ConvertedSelector& a, const ConvertedSelector& b) { return a.rank < b.rank; });
  // The front element is moved out here, so the alternatives must start at the second.
  StepSelector out{std::move(converted.front()), {}};
  out.alternatives.assign(std::make_move_iterator(converted.begin() + 1), std::make_move_iterator(converted.end()));
  return out;
}

}  // namespace wick
