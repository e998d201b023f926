#include "core/json.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>

namespace wick {

const Json& member_or_null(const Json& value, std::string_view key) {
  static const Json null_value;
  if (!value.is_object()) return null_value;
  auto it = value.find(key);
  return it == value.end() ? null_value : *it;
}

namespace {

// An array index: decimal digits, no sign, no leading zero but "0" itself.
std::optional<std::size_t> parse_index(std::string_view token) {
  if (token.empty() || (token[0] == '0' && token.size() != 1)) return std::nullopt;
  std::size_t index = 0;
  for (char c : token) {
    if (c < '0' || c > '9') return std::nullopt;
    std::size_t digit = static_cast<std::size_t>(c - '0');
    if (index > (SIZE_MAX - digit) / 10) return std::nullopt;
    index = index * 10 + digit;
  }
  return index;
}

// "~1" stands for "/" and then "~0" for "~", replaced in that order.
std::string unescape_token(std::string_view token) {
  auto replace_all = [](std::string text, std::string_view from, std::string_view to) {
    std::string out;
    std::size_t pos = 0;
    for (std::size_t hit; (hit = text.find(from, pos)) != std::string::npos; pos = hit + from.size()) {
      out.append(text, pos, hit - pos);
      out.append(to);
    }
    out.append(text, pos, std::string::npos);
    return out;
  };
  return replace_all(replace_all(std::string(token), "~1", "/"), "~0", "~");
}

}  // namespace

std::string string_or(const Json& value, std::string fallback) {
  return value.is_string() ? value.get<std::string>() : std::move(fallback);
}

bool is_text(const Json& value, std::string_view text) {
  return value.is_string() && value.get_ref<const std::string&>() == text;
}

Json string_or_null(const std::optional<std::string>& text) { return text ? Json(*text) : Json(nullptr); }

bool non_empty_array(const Json& value) { return value.is_array() && !value.empty(); }

Json string_array(const std::vector<std::string>& items) {
  Json array = Json::array();
  for (const std::string& item : items) array.push_back(item);
  return array;
}

std::vector<std::string> string_items(const Json& array) {
  std::vector<std::string> items;
  if (!array.is_array()) return items;
  for (const Json& element : array) {
    if (element.is_string()) items.push_back(element.get<std::string>());
  }
  return items;
}

const Json* json_pointer(const Json& value, std::string_view pointer) {
  if (pointer.empty()) return &value;
  if (pointer[0] != '/') return nullptr;
  const Json* current = &value;
  std::string_view rest = pointer.substr(1);
  while (true) {
    std::size_t slash = rest.find('/');
    std::string token = unescape_token(rest.substr(0, slash));
    if (current->is_object()) {
      auto it = current->find(token);
      if (it == current->end()) return nullptr;
      current = &*it;
    } else if (current->is_array()) {
      auto index = parse_index(token);
      if (!index || *index >= current->size()) return nullptr;
      current = &(*current)[*index];
    } else {
      return nullptr;
    }
    if (slash == std::string_view::npos) return current;
    rest = rest.substr(slash + 1);
  }
}

namespace {

// Builds the value through nlohmann's DOM builder while counting open
// containers; refusing the 128th stops the (iterative) parser at once.
// Also reads numbers the way server bodies are read elsewhere: "-0" is the
// float -0.0, and a float outside the double range is not a number.
class BoundedSax {
 public:
  using number_integer_t = Json::number_integer_t;
  using number_unsigned_t = Json::number_unsigned_t;
  using number_float_t = Json::number_float_t;
  using string_t = Json::string_t;
  using binary_t = Json::binary_t;

  explicit BoundedSax(Json& result) : dom_(result, false) {}

  bool null() { return dom_.null(); }
  bool boolean(bool v) { return dom_.boolean(v); }
  bool number_integer(number_integer_t v) {
    // The lexer reports only negative literals as signed: a signed zero is "-0".
    if (v == 0) return dom_.number_float(-0.0, "-0");
    return dom_.number_integer(v);
  }
  bool number_unsigned(number_unsigned_t v) { return dom_.number_unsigned(v); }
  bool number_float(number_float_t v, const string_t& s) {
    return std::isfinite(v) && dom_.number_float(v, s);
  }
  bool string(string_t& v) { return dom_.string(v); }
  bool binary(binary_t& v) { return dom_.binary(v); }
  bool start_object(std::size_t n) { return enter() && dom_.start_object(n); }
  bool key(string_t& v) { return dom_.key(v); }
  bool end_object() {
    --depth_;
    return dom_.end_object();
  }
  bool start_array(std::size_t n) { return enter() && dom_.start_array(n); }
  bool end_array() {
    --depth_;
    return dom_.end_array();
  }
  template <class Exception>
  bool parse_error(std::size_t, const std::string&, const Exception&) {
    return false;
  }

 private:
  bool enter() { return ++depth_ <= kMaxJsonDepth; }

  nlohmann::detail::json_sax_dom_parser<Json> dom_;
  int depth_ = 0;
};

}  // namespace

std::optional<Json> parse_json(std::string_view text) {
  // nlohmann skips a leading byte order mark; a JSON text has none.
  if (text.starts_with("\xEF\xBB\xBF")) return std::nullopt;
  Json result;
  BoundedSax sax(result);
  try {
    if (!Json::sax_parse(text.begin(), text.end(), &sax)) return std::nullopt;
  } catch (const std::exception&) {
    return std::nullopt;
  }
  if (result.is_discarded()) return std::nullopt;
  return result;
}

std::optional<std::int64_t> int64_value(const Json& value) {
  if (value.is_number_unsigned()) {
    const auto n = value.get<std::uint64_t>();
    if (n > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
    return static_cast<std::int64_t>(n);
  }
  if (value.is_number_integer()) return value.get<std::int64_t>();
  return std::nullopt;
}

std::int64_t int64_or_zero(const Json& value) { return int64_value(value).value_or(0); }

}  // namespace wick
