#include "importers/logstash/setting_value.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "core/json.h"
#include "importers/logstash/config_string.h"

namespace wick {

namespace {

// A number's source text ("-"? digits ("." digits*)?) as a JSON number: an
// integer within the signed 64-bit range (unsigned unless negative, so -0 is
// unsigned 0), octal when it has a leading zero, else a finite double, else
// the text itself.
Json number_value(const std::string& text) {
  const char* first = text.data();
  const char* last = text.data() + text.size();
  // In the pipeline language an integer with a leading zero is octal, as
  // the pipeline check's refusal of 08 and 09 has it: 0640 is 416.
  const std::size_t sign = text.starts_with('-') ? 1 : 0;
  const bool octal =
      text.size() > sign + 1 && text[sign] == '0' && text.find_first_not_of("01234567", sign) == std::string::npos;
  std::int64_t integer = 0;
  auto [int_end, int_error] =
      octal ? std::from_chars(first + sign, last, integer, 8) : std::from_chars(first, last, integer);
  if (octal && (int_error != std::errc() || int_end != last)) return Json(text);  // beyond 64 bits
  if (octal && sign == 1) integer = -integer;
  if (int_error == std::errc() && int_end == last) {
    if (integer < 0) return Json(integer);
    return Json(static_cast<std::uint64_t>(integer));
  }
  double number = 0;
  auto [end, error] = std::from_chars(first, last, number);
  if (end == last && error == std::errc() && std::isfinite(number)) return Json(number);
  if (end == last && error == std::errc::result_out_of_range) {
    // Too small for any double: the nearest double is zero. Too large stays
    // text.
    std::string_view whole(text);
    whole = whole.substr(0, whole.find('.'));
    if (whole.find_first_not_of("-0") == std::string_view::npos) {
      return Json(text.starts_with('-') ? -0.0 : 0.0);
    }
  }
  return Json(text);
}

// Why no layer can hold a number as Logstash reads its source text: an
// integer, decimal or octal, past the signed 64-bit range, or a decimal
// whose nearest double is an infinity. Nothing for any other number.
std::optional<std::string> past_range_reason(std::string_view text) {
  const char* last = text.data() + text.size();
  if (text.find('.') != std::string_view::npos) {
    double number = 0;
    const auto result = std::from_chars(text.data(), last, number);
    const bool infinite = result.ec == std::errc()
                              ? std::isinf(number)
                              : result.ec == std::errc::result_out_of_range &&
                                    text.substr(0, text.find('.')).find_first_not_of("-0") != std::string_view::npos;
    if (!infinite) return std::nullopt;
    return std::string("a decimal past the range of a double, which Logstash reads as ") +
           (text.starts_with('-') ? "-Infinity" : "Infinity") + " and a layer cannot hold";
  }
  const std::size_t sign = text.starts_with('-') ? 1 : 0;
  const bool octal = text.size() > sign + 1 && text[sign] == '0';
  std::int64_t integer = 0;
  const auto result =
      octal ? std::from_chars(text.data() + sign, last, integer, 8) : std::from_chars(text.data(), last, integer);
  if (result.ec != std::errc::result_out_of_range) return std::nullopt;
  return "an integer past the signed 64-bit range, which Logstash keeps exactly and a layer cannot hold";
}

// The first number past the range within one value: a number itself, or
// one in what it holds. `setting` is left to the caller.
std::optional<NumberPastRange> number_past_range_in(const ConfigValue& value) {
  if (const auto* number = std::get_if<ConfigNumber>(&value.node)) {
    if (auto what = past_range_reason(number->text)) return NumberPastRange{{}, number->text, 0, std::move(*what)};
  } else if (const auto* array = std::get_if<ConfigArray>(&value.node)) {
    for (const ConfigValue& item : array->items) {
      if (auto found = number_past_range_in(item)) return found;
    }
  } else if (const auto* hash = std::get_if<ConfigHash>(&value.node)) {
    for (const HashEntry& entry : hash->entries) {
      if (auto found = number_past_range_in(entry.value)) return found;
    }
  } else if (const auto* plugin = std::get_if<PluginBlock>(&value.node)) {
    return number_past_range(plugin->attributes);
  }
  return std::nullopt;
}

// Equality of setting values: numbers of different kinds (unsigned, signed,
// double) never equal, unlike Json's own comparison.
bool same_setting(const Json& a, const Json& b) {
  if (a.type() != b.type()) return false;
  switch (a.type()) {
    case Json::value_t::array: {
      if (a.size() != b.size()) return false;
      for (std::size_t i = 0; i < a.size(); ++i) {
        if (!same_setting(a[i], b[i])) return false;
      }
      return true;
    }
    case Json::value_t::object: {
      if (a.size() != b.size()) return false;
      for (auto it = a.begin(); it != a.end(); ++it) {
        auto other = b.find(it.key());
        if (other == b.end() || !same_setting(it.value(), *other)) return false;
      }
      return true;
    }
    default:
      return a == b;
  }
}

}  // namespace

Json setting_value(const ConfigValue& value, bool support_escapes) {
  if (const auto* word = std::get_if<ConfigBareword>(&value.node)) {
    if (word->text == "true") return Json(true);
    if (word->text == "false") return Json(false);
    return Json(word->text);
  }
  if (const auto* string = std::get_if<QuotedString>(&value.node)) {
    return Json(unescape_config_string(string->content, support_escapes));
  }
  if (const auto* number = std::get_if<ConfigNumber>(&value.node)) return number_value(number->text);
  if (const auto* array = std::get_if<ConfigArray>(&value.node)) {
    Json items = Json::array();
    for (const ConfigValue& item : array->items) items.push_back(setting_value(item, support_escapes));
    return items;
  }
  if (const auto* hash = std::get_if<ConfigHash>(&value.node)) {
    return hash_to_object(hash->entries, support_escapes);
  }
  const auto& plugin = std::get<PluginBlock>(value.node);
  Json object = Json::object();
  object[plugin.name] = settings_from_attributes(plugin.attributes, support_escapes);
  return object;
}

std::optional<NumberPastRange> number_past_range(const std::vector<PluginAttribute>& attributes) {
  for (const PluginAttribute& attribute : attributes) {
    if (auto found = number_past_range_in(attribute.value)) {
      found->setting = attribute.name;
      found->position = attribute.position;
      return found;
    }
  }
  return std::nullopt;
}

Json hash_to_object(const std::vector<HashEntry>& entries, bool support_escapes) {
  Json object = Json::object();
  for (const HashEntry& entry : entries) {
    std::string key;
    if (const auto* string = std::get_if<QuotedString>(&entry.key)) {
      key = unescape_config_string(string->content, support_escapes);
    } else if (const auto* word = std::get_if<ConfigBareword>(&entry.key)) {
      key = word->text;
    } else {
      key = std::get<ConfigNumber>(entry.key).text;
    }
    object[key] = setting_value(entry.value, support_escapes);
  }
  return object;
}

Json settings_from_attributes(const std::vector<PluginAttribute>& attributes, bool support_escapes) {
  Json object = Json::object();
  for (const PluginAttribute& attribute : attributes) {
    Json value = setting_value(attribute.value, support_escapes);
    auto earlier = object.find(attribute.name);
    if (earlier != object.end()) {
      value = merge_repeated_settings(std::move(*earlier), std::move(value));
      object.erase(earlier);
    }
    object[attribute.name] = std::move(value);
  }
  return object;
}

Json merge_repeated_settings(Json earlier, Json later) {
  if (earlier.is_array()) {
    if (later.is_array()) {
      for (Json& item : later) earlier.push_back(std::move(item));
    } else {
      earlier.push_back(std::move(later));
    }
    return earlier;
  }
  if (earlier.is_object() && later.is_object()) {
    for (auto it = later.begin(); it != later.end(); ++it) {
      auto existing = earlier.find(it.key());
      if (existing != earlier.end()) {
        *existing = merge_repeated_settings(std::move(*existing), std::move(it.value()));
      } else {
        earlier[it.key()] = std::move(it.value());
      }
    }
    return earlier;
  }
  if (same_setting(earlier, later)) return earlier;
  Json pair = Json::array();
  pair.push_back(std::move(earlier));
  pair.push_back(std::move(later));
  return pair;
}

}  // namespace wick
