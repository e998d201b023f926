#include "importers/hiera/hiera_interpolation.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <map>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "core/text.h"
#include "importers/toml_form.h"

namespace wick {

namespace {

constexpr std::size_t kNotFound = std::string_view::npos;

// What Ruby's String#strip removes.
constexpr std::string_view kStripped = std::string_view(" \t\n\v\f\r\0", 7);

std::string_view stripped(std::string_view text) {
  const std::size_t first = text.find_first_not_of(kStripped);
  if (first == kNotFound) return {};
  return text.substr(first, text.find_last_not_of(kStripped) - first + 1);
}

// Ruby's \s.
bool is_ruby_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Ruby's \w, ASCII only.
bool is_word(char c) { return is_ascii_alnum(c) || c == '_'; }

// The expressions a lookup reads as empty text.
constexpr std::array<std::string_view, 6> kEmptyExpressions = {"", "::", "\"\"", "''", "\"::\"", "'::'"};

// The methods an interpolation may call.
constexpr std::array<std::string_view, 5> kMethods = {"lookup", "hiera", "alias", "scope", "literal"};

struct MethodCall {
  std::string_view name;
  std::string_view argument;
};

// Hiera's pattern of a method call, /^(\w+)\((?:"([^"]+)"|'([^']+)')\)$/,
// tried where a line of the expression starts: Ruby's ^ and $ stand at the
// ends of every line, so a call on a line of its own is the expression's,
// whatever the other lines hold, and a quoted text may hold a line feed.
std::optional<MethodCall> hiera_method_call_at(std::string_view expression, std::size_t start) {
  std::size_t open = start;
  while (open < expression.size() && is_word(expression[open])) ++open;
  if (open == start || open + 1 >= expression.size() || expression[open] != '(') return std::nullopt;
  const char quote = expression[open + 1];
  if (quote != '"' && quote != '\'') return std::nullopt;
  const std::size_t close = expression.find(quote, open + 2);
  if (close == kNotFound || close == open + 2) return std::nullopt;
  if (close + 1 >= expression.size() || expression[close + 1] != ')') return std::nullopt;
  const std::size_t end = close + 2;
  if (end != expression.size() && expression[end] != '\n') return std::nullopt;
  return MethodCall{expression.substr(start, open - start), expression.substr(open + 2, close - open - 2)};
}

std::optional<MethodCall> hiera_method_call(std::string_view expression) {
  for (std::size_t start = 0;;) {
    if (std::optional<MethodCall> call = hiera_method_call_at(expression, start)) return call;
    const std::size_t line_end = expression.find('\n', start);
    if (line_end == kNotFound) return std::nullopt;
    start = line_end + 1;
  }
}

// Where a quoted segment with the blanks around it, /\s*"[^"]+"\s*/, that
// begins at `at` ends, or kNotFound.
std::size_t quoted_segment_end(std::string_view key, std::size_t at, char quote) {
  std::size_t i = at;
  while (i < key.size() && is_ruby_space(key[i])) ++i;
  if (i >= key.size() || key[i] != quote) return kNotFound;
  const std::size_t close = key.find(quote, i + 1);
  if (close == kNotFound || close == i + 1) return kNotFound;
  std::size_t end = close + 1;
  while (end < key.size() && is_ruby_space(key[end])) ++end;
  return end;
}

// Where a segment that begins at `at` ends, or kNotFound: a quoted one, or a
// run of other characters than quotes and dots.
std::size_t segment_end(std::string_view key, std::size_t at) {
  for (char quote : {'"', '\''}) {
    if (const std::size_t end = quoted_segment_end(key, at, quote); end != kNotFound) return end;
  }
  std::size_t end = at;
  while (end < key.size() && key[end] != '"' && key[end] != '\'' && key[end] != '.') ++end;
  return end == at ? kNotFound : end;
}

// The segments of a key with dots, as Puppet's split_key reads them, or
// nothing for a key it refuses with a syntax error: segments joined by
// single dots, each quoted or free of quotes and dots.
std::optional<std::vector<std::string>> split_key(std::string_view key) {
  if (key.find_first_of("'\".") == kNotFound) return std::vector<std::string>{std::string(key)};
  // Ruby's split by the segment pattern: the text before each match, then
  // the match, and the text after the last; empty pieces at the end dropped.
  std::vector<std::string_view> pieces;
  std::size_t from = 0;
  for (std::size_t at = 0; at < key.size();) {
    const std::size_t end = segment_end(key, at);
    if (end == kNotFound) {
      ++at;
      continue;
    }
    pieces.push_back(key.substr(from, at - from));
    pieces.push_back(key.substr(at, end - at));
    from = at = end;
  }
  pieces.push_back(key.substr(from));
  while (!pieces.empty() && pieces.back().empty()) pieces.pop_back();
  if (pieces.size() < 2 || !pieces.front().empty()) return std::nullopt;
  const std::size_t count = pieces.size() - 1;
  std::vector<std::string> segments;
  for (std::size_t i = 1; i < pieces.size(); ++i) {
    if (pieces[i] == ".") continue;
    std::string_view segment = stripped(pieces[i]);
    if (segment.starts_with('"') || segment.starts_with('\'')) segment = segment.substr(1, segment.size() - 2);
    segments.emplace_back(segment);
  }
  if (segments.size() * 2 != count + 1) return std::nullopt;
  return segments;
}

// What a lookup makes of one interpolation of `subject`, written `match`
// (braces included) around `inside`, in the value of `key`.
struct InterpolationReading {
  enum class Kind { constant, filled, refused };
  Kind kind;
  std::string text;  // the constant's text, or why it is refused
};

InterpolationReading refused_reading(std::string why) { return {InterpolationReading::Kind::refused, std::move(why)}; }

InterpolationReading read_interpolation(std::string_view subject, std::string_view match, std::string_view inside,
                                        std::string_view key) {
  const std::string_view expression = stripped(inside);
  if (std::find(kEmptyExpressions.begin(), kEmptyExpressions.end(), expression) != kEmptyExpressions.end()) {
    return {InterpolationReading::Kind::constant, ""};
  }
  const std::optional<MethodCall> call = hiera_method_call(expression);
  // A variable of the host's scope, its keys after dots.
  const std::string_view variable = call ? call->argument : expression;
  const std::string in_string = "Syntax error in string: " + std::string(subject);
  if (!call || call->name == "scope") {
    if (!split_key(variable)) return refused_reading(in_string);
    return {InterpolationReading::Kind::filled, {}};
  }
  if (call->name == "alias" && subject != match) {
    return refused_reading("'alias' interpolation is only permitted if the expression is equal to the entire string");
  }
  if (std::find(kMethods.begin(), kMethods.end(), call->name) == kMethods.end()) {
    return refused_reading("Unknown interpolation method '" + std::string(call->name) + "'");
  }
  // A lookup refuses to look up a key it is looking up, and takes the text
  // of literal() for a key it looks up too.
  const std::string recursive = "a recursive lookup: it looks up " + std::string(key) + ", the key that holds it";
  if (call->name == "literal") {
    if (call->argument == key) return refused_reading(recursive);
    return {InterpolationReading::Kind::constant, std::string(call->argument)};
  }
  const std::optional<std::vector<std::string>> segments = split_key(call->argument);
  if (!segments) return refused_reading("Syntax error in key: '" + std::string(call->argument) + "'");
  if (segments->front() == key) return refused_reading(recursive);
  return {InterpolationReading::Kind::filled, {}};
}

class Resolver {
 public:
  explicit Resolver(std::string_view key) : key_(key) {}

  // The first refusal or repeated key within `value`; the first interpolation
  // a lookup fills in is kept in `filled`.
  std::optional<HieraInterpolation> walk(Json& value, const std::string& path) {
    if (value.is_string()) return resolve_string(value.get_ref<std::string&>(), path);
    if (value.is_array()) {
      for (std::size_t i = 0; i < value.size(); ++i) {
        if (auto found = walk(value[i], element_key_path(path, i))) return found;
      }
      return std::nullopt;
    }
    if (!value.is_object()) return std::nullopt;
    // A lookup fills in keys as it fills in values.
    Json resolved = Json::object();
    std::map<std::string, std::string> written;  // each key resolved, by what it resolves to
    for (auto& [key, member] : value.items()) {
      std::string name = key;
      const std::size_t filled_before = filled_count_;
      if (auto found = resolve_string(name, member_key_path(path, key))) return found;
      // A key a lookup fills in may or may not meet another; one resolved
      // alike with another is one key to the lookup, which keeps one value.
      const bool constant = filled_count_ == filled_before;
      if (auto found = walk(member, member_key_path(path, name))) return found;
      if (constant && !written.emplace(name, key).second) {
        return HieraInterpolation{HieraInterpolation::Kind::repeated, key, path, name, written[name]};
      }
      resolved[name] = std::move(member);
    }
    value = std::move(resolved);
    return std::nullopt;
  }

  std::optional<HieraInterpolation> filled;

 private:
  // The string with its constant interpolations resolved, unless one is
  // refused or filled in. A "%{" with no "}" after it is text, as are those
  // after it.
  std::optional<HieraInterpolation> resolve_string(std::string& text, const std::string& path) {
    std::string out;
    std::size_t from = 0;
    bool constant = true;
    while (true) {
      const std::size_t open = text.find("%{", from);
      const std::size_t close = open == kNotFound ? kNotFound : text.find('}', open + 2);
      if (close == kNotFound) break;
      const std::string_view match = std::string_view(text).substr(open, close - open + 1);
      const InterpolationReading reading = read_interpolation(text, match, match.substr(2, match.size() - 3), key_);
      if (reading.kind == InterpolationReading::Kind::refused) {
        return HieraInterpolation{HieraInterpolation::Kind::refused, std::string(match), path, reading.text, {}};
      }
      if (reading.kind == InterpolationReading::Kind::filled) {
        if (!filled) filled = HieraInterpolation{HieraInterpolation::Kind::filled, std::string(match), path, {}, {}};
        ++filled_count_;
        constant = false;
      }
      out.append(text, from, open - from);
      out += reading.text;
      from = close + 1;
    }
    if (!constant || from == 0) return std::nullopt;
    out.append(text, from, std::string::npos);
    text = std::move(out);
    return std::nullopt;
  }

  std::string_view key_;
  std::size_t filled_count_ = 0;
};

}  // namespace

std::optional<HieraInterpolation> resolve_constant_interpolations(Json& value, std::string_view key) {
  Resolver resolver(key);
  if (auto found = resolver.walk(value, "")) return found;
  return resolver.filled;
}

}  // namespace wick
