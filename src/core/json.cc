/*
 * Reads and builds JSON values. The readers check a value's type before touching it, so a mismatch
 * gives null, a fallback, false or an empty result instead of an exception. json_pointer walks its
 * path token by token, with unescape_token for the text and parse_index for array positions. A
 * member or element that is found comes back as a reference or pointer into the caller's value and
 * is valid only as long as that value is.
 */
#include "core/json.h"

#include <cstdint>
#include <limits>
#include <string>
#include <utility>

#include "core/json_reader.h"

namespace wick {

const Json& member_or_null(const Json& value, std::string_view key) {
  // Static, so the reference returned for a missing member outlives the call.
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
    // Tested before the multiplication: index * 10 + digit fits exactly when index is at most
    // (SIZE_MAX - digit) / 10.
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
  // "~01" holds no "~1" and ends as "~1"; replacing "~0" first would turn it into "/".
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
    // Without a further slash the length is npos, which takes the whole rest. "/a/" gives "a" and
    // then an empty token, looked up as an empty key.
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

std::optional<Json> parse_json(std::string_view text) {
  // An empty result here is no verdict: the quick reader also gives up on numbers out of range for
  // from_chars, and the full reader decides.
  if (auto value = read_json_quickly(text)) return value;
  return read_json_fully(text);
}

std::optional<std::int64_t> int64_value(const Json& value) {
  // Unsigned values go first because is_number_integer is true for them too, and a cast of 2^63
  // would come out negative.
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
