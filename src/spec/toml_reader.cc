/*
 * Turns TOML text into a Json object, or into an Error whose cause is a SpecTomlError. The byte
 * size is checked first; then the parsed tree goes to a Converter, which walks it recursively and
 * stops at the first value it refuses. A syntax error arrives through the other callback and is
 * the one kind that can carry a line. The date and time helpers serve only the message that
 * refuses such values.
 */
#include "spec/toml_reader.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "core/json.h"
#include "spec/toml_tree.h"

namespace wick {
namespace {

std::string two_digits(unsigned value) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "%02u", value);
  return buffer;
}

std::string date_text(const toml::date& date) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%04u-%02u-%02u", unsigned{date.year}, unsigned{date.month}, unsigned{date.day});
  return buffer;
}

// Seconds with the fraction's trailing zeros left out, as TOML writers do.
std::string time_text(const toml::time& time) {
  std::string text = two_digits(time.hour) + ":" + two_digits(time.minute) + ":" + two_digits(time.second);
  if (time.nanosecond != 0) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%09u", unsigned{time.nanosecond});
    std::string fraction = buffer;
    // 999000000 nanoseconds become "999". The value is not zero here, so a digit to keep is always
    // found.
    fraction.erase(fraction.find_last_not_of('0') + 1);
    text += "." + fraction;
  }
  return text;
}

std::string offset_text(const toml::time_offset& offset) {
  if (offset.minutes == 0) return "Z";
  // The sign comes off before the division, as / and % would give negative parts: -450 becomes
  // '-', 450 / 60 = 7 and 450 % 60 = 30, so "-07:30".
  int minutes = offset.minutes;
  char sign = minutes < 0 ? '-' : '+';
  if (minutes < 0) minutes = -minutes;
  return sign + two_digits(static_cast<unsigned>(minutes / 60)) + ":" + two_digits(static_cast<unsigned>(minutes % 60));
}

// The node must be a date, a time or a date-time: the last case is dereferenced without a check.
std::string date_time_text(const toml::node& node) {
  if (auto date = node.as_date()) return date_text(date->get());
  if (auto time = node.as_time()) return time_text(time->get());
  const toml::date_time& dt = node.as_date_time()->get();
  std::string text = date_text(dt.date) + "T" + time_text(dt.time);
  if (dt.offset) text += offset_text(*dt.offset);
  return text;
}

// A value a spec file cannot hold.
Error limit_error(std::string message) { return Error(SpecTomlError(std::move(message), std::nullopt)); }

// A text beyond the bounds of the work any file may cost.
Error over_limit_error(std::string message) { return Error(SpecTomlError(std::move(message), std::nullopt, true)); }

// Use a new Converter for each text, since the key count runs on across all tables of the tree.
class Converter {
 public:
  Result<Json> convert(const toml::node& node, int depth) {
    // The root is depth 0, so a value under 32 nested keys still passes. Checking on entry also
    // bounds this recursion, however deep the parsed tree is.
    if (depth > kSpecDepthLimit) {
      return over_limit_error("nesting deeper than " + std::to_string(kSpecDepthLimit));
    }
    switch (node.type()) {
      case toml::node_type::table: {
        Json object = Json::object();
        for (auto&& [key, child] : *node.as_table()) {
          if (++keys_ > kSpecKeyLimit) {
            return over_limit_error("more than " + std::to_string(kSpecKeyLimit) + " keys");
          }
          // Tables are walked in key order, not text order: with `b = nan` before `a =
          // 1979-05-27`, the date is the one reported.
          WICK_ASSIGN(Json value, convert(child, depth + 1));
          object.emplace(std::string(key.str()), std::move(value));
        }
        return object;
      }
      case toml::node_type::array: {
        Json array = Json::array();
        for (const toml::node& element : *node.as_array()) {
          WICK_ASSIGN(Json value, convert(element, depth + 1));
          array.push_back(std::move(value));
        }
        return array;
      }
      case toml::node_type::string: {
        const std::string& text = node.as_string()->get();
        if (text.size() > kSpecStringLimit) {
          return over_limit_error("string of " + std::to_string(text.size()) + " bytes, the limit is " +
                                  std::to_string(kSpecStringLimit));
        }
        return Json(text);
      }
      case toml::node_type::integer: {
        std::int64_t value = node.as_integer()->get();
        // Zero and above are stored as unsigned, so only negative numbers end up as signed
        // integers.
        if (value >= 0) return Json(static_cast<std::uint64_t>(value));
        return Json(value);
      }
      case toml::node_type::floating_point: {
        double value = node.as_floating_point()->get();
        if (!std::isfinite(value)) return limit_error("nan and inf are not allowed");
        return Json(value);
      }
      case toml::node_type::boolean:
        return Json(node.as_boolean()->get());
      case toml::node_type::date:
      case toml::node_type::time:
      case toml::node_type::date_time:
        return limit_error("datetime " + date_time_text(node) + " is not supported; quote it as a string");
      case toml::node_type::none:
        break;
    }
    return Json();
  }

 private:
  std::size_t keys_ = 0;
};

}  // namespace

Result<Json> read_spec_toml(std::string_view text) {
  // Checked before parsing because the parser's stack grows with the text: 8 MiB plus 512 bytes
  // per byte, so 520 MiB at the limit.
  if (text.size() > kSpecTextLimit) {
    return over_limit_error("file is " + std::to_string(text.size()) + " bytes, the limit is " +
                            std::to_string(kSpecTextLimit));
  }
  // Empty until a callback fills it. visit_parsed_toml runs exactly one of the two, or throws, and
  // joins any thread it started before returning, so the captured references stay valid and the
  // dereference below holds.
  std::optional<Result<Json>> result;
  visit_parsed_toml(
      text, [&](const toml::table& root) { result.emplace(Converter().convert(root, 0)); },
      [&](const TomlSyntaxError& syntax) {
        result.emplace(Error(SpecTomlError(syntax.description, syntax_error_line(text, syntax))));
      });
  return std::move(*result);
}

}  // namespace wick
