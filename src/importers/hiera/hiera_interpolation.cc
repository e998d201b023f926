#include "importers/hiera/hiera_interpolation.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

#include "core/json.h"
#include "importers/toml_form.h"

namespace wick {

namespace {

// What Ruby's String#strip removes.
constexpr std::string_view kStripped = std::string_view(" \t\n\v\f\r\0", 7);

std::string_view stripped(std::string_view text) {
  const std::size_t first = text.find_first_not_of(kStripped);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kStripped) - first + 1);
}

// The expressions a lookup reads as empty text.
constexpr std::array<std::string_view, 6> kEmptyExpressions = {"", "::", "\"\"", "''", "\"::\"", "'::'"};

// The text of literal('x') or literal("x"), the quoted text not empty and
// free of its own quote; nothing for any other expression. Hiera's pattern
// is anchored at line ends, so an expression across lines is left to a
// lookup.
std::optional<std::string> literal_text(std::string_view expression) {
  constexpr std::string_view kMethod = "literal(";
  if (!expression.starts_with(kMethod) || expression.size() < kMethod.size() + 4) return std::nullopt;
  if (expression.find('\n') != std::string_view::npos || !expression.ends_with(')')) return std::nullopt;
  const std::string_view quoted = expression.substr(kMethod.size(), expression.size() - kMethod.size() - 1);
  const char quote = quoted.front();
  if ((quote != '\'' && quote != '"') || quoted.back() != quote) return std::nullopt;
  const std::string_view text = quoted.substr(1, quoted.size() - 2);
  if (text.empty() || text.find(quote) != std::string_view::npos) return std::nullopt;
  return std::string(text);
}

// The string with its constant interpolations resolved, or the first other
// one. A "%{" with no "}" after it is text, as are those after it.
std::optional<std::string> resolve_string(std::string& text) {
  std::string out;
  std::size_t from = 0;
  while (true) {
    const std::size_t open = text.find("%{", from);
    const std::size_t close = open == std::string::npos ? open : text.find('}', open + 2);
    if (close == std::string::npos) break;
    out.append(text, from, open - from);
    const std::string_view expression = stripped(std::string_view(text).substr(open + 2, close - open - 2));
    if (std::optional<std::string> literal = literal_text(expression)) {
      out += *literal;
    } else if (std::find(kEmptyExpressions.begin(), kEmptyExpressions.end(), expression) == kEmptyExpressions.end()) {
      return text.substr(open, close - open + 1);
    }
    from = close + 1;
  }
  if (from == 0) return std::nullopt;
  out.append(text, from, std::string::npos);
  text = std::move(out);
  return std::nullopt;
}

std::optional<HieraInterpolation> resolve_within(Json& value, const std::string& path) {
  if (value.is_string()) {
    if (std::optional<std::string> token = resolve_string(value.get_ref<std::string&>())) {
      return HieraInterpolation{std::move(*token), path};
    }
  } else if (value.is_object()) {
    // A lookup fills in keys as it fills in values.
    Json resolved = Json::object();
    for (auto& [key, member] : value.items()) {
      std::string name = key;
      if (std::optional<std::string> token = resolve_string(name)) {
        return HieraInterpolation{std::move(*token), member_key_path(path, key)};
      }
      if (auto found = resolve_within(member, member_key_path(path, name))) return found;
      // Two keys that resolve alike: which one a lookup keeps follows the
      // file's order, which the value read no longer holds.
      if (resolved.contains(name)) return HieraInterpolation{key, member_key_path(path, key)};
      resolved[name] = std::move(member);
    }
    value = std::move(resolved);
  } else if (value.is_array()) {
    for (std::size_t i = 0; i < value.size(); ++i) {
      if (auto found = resolve_within(value[i], element_key_path(path, i))) return found;
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<HieraInterpolation> resolve_constant_interpolations(Json& value) { return resolve_within(value, ""); }

}  // namespace wick
