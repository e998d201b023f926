#include "importers/toml_form.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <sstream>

#include "core/json.h"
#include "core/text.h"
#include "core/unicode.h"
#include "spec/inline_value.h"
#include "spec/toml_tree.h"

namespace wick {

ImportParseError toml_error_text(std::string_view file, std::string_view text, std::optional<std::size_t> offset,
                                 std::string_view description) {
  std::string location;
  std::optional<std::uint32_t> line;
  if (offset) {
    std::size_t p = std::min(*offset, text.size());
    std::string_view before = text.substr(0, p);
    std::size_t newlines = 0;
    for (char c : before) newlines += c == '\n' ? 1 : 0;
    std::size_t line_start = before.rfind('\n');
    line_start = line_start == std::string_view::npos ? 0 : line_start + 1;
    std::size_t column = 1 + char_count(lossy_utf8(before.substr(line_start)));
    line = static_cast<std::uint32_t>(1 + newlines);
    location = " at line " + std::to_string(*line) + ", column " + std::to_string(column);
  }
  return ImportParseError(line,
                          std::string(file) + ": not valid TOML" + location + ": " + std::string(trim(description)));
}

namespace {

// Without literal or multi-line strings: the formatter writes a text that holds three
// single quotes as a multi-line literal string, which those quotes end
// early, and the rest of the text is read as TOML; and a text that begins
// with a line break as a multi-line string, whose first line break TOML drops.
constexpr toml::format_flags kTomlFormat = toml::toml_formatter::default_flags &
                                           ~toml::format_flags::allow_literal_strings &
                                           ~toml::format_flags::allow_multi_line_strings;

// The formatter writes a key whose only characters outside a bare key's are
// single quotes, tabs and line feeds bare, as it stands, where TOML needs it
// quoted: the text would not read back, and a line break would start a line
// of TOML of the key's making. Such a key goes to the formatter as a bare
// stand-in, and its own quoted form replaces the stand-in's afterwards.
bool formatter_misquotes(std::string_view key) { return key.find_first_of("'\t\n") != std::string_view::npos; }

// The longest run of 'q' after a 'z' in `text`.
std::size_t longest_q_run_in(std::string_view text) {
  std::size_t longest = 0;
  for (std::size_t at = text.find('z'); at != std::string_view::npos; at = text.find('z', at + 1)) {
    std::size_t run = 0;
    while (at + 1 + run < text.size() && text[at + 1 + run] == 'q') ++run;
    longest = std::max(longest, run);
  }
  return longest;
}

std::size_t longest_q_run(const Json& value) {
  if (value.is_string()) return longest_q_run_in(value.get_ref<const std::string&>());
  std::size_t longest = 0;
  if (value.is_object()) {
    for (const auto& [key, member] : value.items()) {
      longest = std::max({longest, longest_q_run_in(key), longest_q_run(member)});
    }
  } else if (value.is_array()) {
    for (const Json& item : value) longest = std::max(longest, longest_q_run(item));
  }
  return longest;
}

// "z", more 'q's than any text of the document holds after a 'z', and "k":
// no key or string of the document holds it, and no escape the formatter
// writes does either, so each place it stands in the text is a stand-in.
std::string stand_in_mark(const Json& document) { return "z" + std::string(longest_q_run(document) + 1, 'q') + "k"; }

Json datetime_object(const toml::node& node) {
  std::ostringstream text;
  if (auto d = node.as_date()) text << *d;
  if (auto t = node.as_time()) text << *t;
  if (auto dt = node.as_date_time()) text << *dt;
  Json object = Json::object();
  object[std::string(kTomlDatetimeMember)] = text.str();
  return object;
}

Json node_to_json(const toml::node& node) {
  switch (node.type()) {
    case toml::node_type::table: {
      Json object = Json::object();
      for (const auto& [key, value] : *node.as_table()) object[std::string(key.str())] = node_to_json(value);
      return object;
    }
    case toml::node_type::array: {
      Json array = Json::array();
      for (const auto& item : *node.as_array()) array.push_back(node_to_json(item));
      return array;
    }
    case toml::node_type::string:
      return node.as_string()->get();
    case toml::node_type::integer:
      return node.as_integer()->get();
    case toml::node_type::floating_point:
      return node.as_floating_point()->get();
    case toml::node_type::boolean:
      return node.as_boolean()->get();
    default:
      return datetime_object(node);
  }
}

struct Conversion {
  std::optional<std::string> failure;
  std::string mark;                        // of the stand-ins; empty for none
  std::vector<std::string> stand_in_keys;  // the keys behind the stand-ins, by index
  std::string path;                        // of the value being converted

  void fail(const std::string& text) { failure = path.empty() ? text : path + ": " + text; }
};

std::unique_ptr<toml::node> json_to_node(const Json& value, Conversion& conversion);

// Whether `text` can be a TOML date, time or date-time: short, and only
// digits and the separators of those forms. Anything else never reaches the
// parser, which would read "{a.a.a...}" as nested tables, one stack frame
// per segment, and could exhaust the stack.
bool may_be_datetime(std::string_view text) {
  constexpr std::size_t kLongestDatetime = 64;
  if (text.empty() || text.size() > kLongestDatetime) return false;
  return text.find_first_not_of("0123456789-:.+TtZz ") == std::string_view::npos;
}

std::unique_ptr<toml::node> datetime_node(const Json& object, Conversion& conversion) {
  const Json& text = object.begin().value();
  if (object.size() != 1) {
    conversion.fail("a datetime object has further members");
    return nullptr;
  }
  if (!text.is_string()) {
    conversion.fail("a datetime object does not hold a string");
    return nullptr;
  }
  toml::table parsed;
  try {
    if (may_be_datetime(text.get<std::string>())) parsed = toml::parse("v = " + text.get<std::string>());
  } catch (const toml::parse_error&) {
    parsed = toml::table();
  }
  const toml::node* node = parsed.get("v");
  if (node == nullptr || parsed.size() != 1 || !(node->is_date() || node->is_time() || node->is_date_time())) {
    conversion.fail("not a TOML datetime: " + text.get<std::string>());
    return nullptr;
  }
  if (auto d = node->as_date()) return std::make_unique<toml::value<toml::date>>(d->get());
  if (auto t = node->as_time()) return std::make_unique<toml::value<toml::time>>(t->get());
  return std::make_unique<toml::value<toml::date_time>>(node->as_date_time()->get());
}

std::unique_ptr<toml::node> json_to_node(const Json& value, Conversion& conversion) {
  if (conversion.failure) return nullptr;
  switch (value.type()) {
    case Json::value_t::null:
      conversion.fail("null has no TOML form");
      return nullptr;
    case Json::value_t::boolean:
      return std::make_unique<toml::value<bool>>(value.get<bool>());
    case Json::value_t::string:
      // The formatter would write a byte outside UTF-8 as some other
      // character, without a word.
      if (!is_valid_utf8(value.get_ref<const std::string&>())) {
        conversion.fail("the text is not UTF-8");
        return nullptr;
      }
      return std::make_unique<toml::value<std::string>>(value.get<std::string>());
    case Json::value_t::number_unsigned: {
      auto n = value.get<std::uint64_t>();
      if (n > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        conversion.fail("u64 value " + std::to_string(n) + " was too large: TOML integers end at " +
                        std::to_string(std::numeric_limits<std::int64_t>::max()));
        return nullptr;
      }
      return std::make_unique<toml::value<std::int64_t>>(static_cast<std::int64_t>(n));
    }
    case Json::value_t::number_integer:
      return std::make_unique<toml::value<std::int64_t>>(value.get<std::int64_t>());
    case Json::value_t::number_float:
      return std::make_unique<toml::value<double>>(value.get<double>());
    case Json::value_t::array: {
      auto array = std::make_unique<toml::array>();
      const std::string outer = conversion.path;
      for (std::size_t i = 0; i < value.size(); ++i) {
        conversion.path = element_key_path(outer, i);
        auto node = json_to_node(value[i], conversion);
        if (!node) return nullptr;
        array->push_back(std::move(*node));
      }
      conversion.path = outer;
      return array;
    }
    case Json::value_t::object: {
      if (!value.empty() && value.begin().key() == kTomlDatetimeMember) return datetime_node(value, conversion);
      auto table = std::make_unique<toml::table>();
      const std::string outer = conversion.path;
      for (const auto& [key, member] : value.items()) {
        if (!is_valid_utf8(key)) {
          conversion.fail("a key that is not UTF-8");
          return nullptr;
        }
        conversion.path = member_key_path(outer, key);
        auto node = json_to_node(member, conversion);
        if (!node) return nullptr;
        if (!conversion.mark.empty() && formatter_misquotes(key)) {
          std::string stand_in = conversion.mark + std::to_string(conversion.stand_in_keys.size()) + conversion.mark;
          conversion.stand_in_keys.push_back(key);
          table->insert(stand_in, std::move(*node));
        } else {
          table->insert(key, std::move(*node));
        }
      }
      conversion.path = outer;
      return table;
    }
    default:
      conversion.fail("a value TOML cannot hold");
      return nullptr;
  }
}

std::string scalar_text(const toml::node& node);

}  // namespace

std::string toml_path_key(const std::string& key) {
  bool bare = !key.empty() &&
              std::all_of(key.begin(), key.end(), [](char c) { return is_ascii_alnum(c) || c == '-' || c == '_'; });
  return bare ? key : quoted(key);
}

std::string member_key_path(const std::string& path, const std::string& key) {
  return path.empty() ? toml_path_key(key) : path + "." + toml_path_key(key);
}

std::string element_key_path(const std::string& path, std::size_t index) {
  return path + "[" + std::to_string(index) + "]";
}

std::string toml_datetime_text(const Json& value) {
  const Json& text = value.begin().value();
  return text.is_string() ? text.get<std::string>() : text.dump();
}

Result<Json> read_toml_input(std::string_view file, std::string_view text) {
  std::optional<Json> root;
  std::optional<ImportParseError> error;
  visit_parsed_toml(
      text, [&](const toml::table& table) { root = node_to_json(table); },
      [&](const TomlSyntaxError& refused) {
        std::optional<std::size_t> offset;
        if (refused.begin.line != 0) offset = SourceOffsets(text).offset(refused.begin);
        error = toml_error_text(file, text, offset, refused.description);
      });
  if (error) return Error(std::move(*error));
  return std::move(*root);
}

Result<std::string> json_to_toml_text(const Json& document) {
  if (!document.is_object()) return Error("the document is not an object");
  Conversion conversion;
  conversion.mark = stand_in_mark(document);
  auto node = json_to_node(document, conversion);
  if (conversion.failure) return Error(*conversion.failure);
  std::ostringstream out;
  out << toml::toml_formatter(*node->as_table(), kTomlFormat);
  std::string text = out.str();
  for (std::size_t i = 0; i < conversion.stand_in_keys.size(); ++i) {
    const std::string stand_in = conversion.mark + std::to_string(i) + conversion.mark;
    const std::string key = quote_basic_string(conversion.stand_in_keys[i]);
    for (std::size_t at = text.find(stand_in); at != std::string::npos; at = text.find(stand_in, at + key.size())) {
      text.replace(at, stand_in.size(), key);
    }
  }
  if (!text.empty() && text.back() != '\n') text.push_back('\n');
  return text;
}

namespace {

std::string scalar_text(const toml::node& node) {
  std::ostringstream out;
  node.visit([&](const auto& n) { out << toml::toml_formatter(n, kTomlFormat); });
  return out.str();
}

bool is_bare_key(std::string_view key) {
  if (key.empty()) return false;
  for (char c : key) {
    bool ok = is_ascii_alnum(c) || c == '-' || c == '_';
    if (!ok) return false;
  }
  return true;
}

std::string inline_node_text(const toml::node& node) {
  if (const toml::table* table = node.as_table()) {
    std::string text = "{";
    bool first = true;
    for (const auto& [key, member] : *table) {
      text += first ? " " : ", ";
      first = false;
      text += is_bare_key(key.str()) ? std::string(key.str())
                                     : scalar_text(toml::value<std::string>(std::string(key.str())));
      text += " = " + inline_node_text(member);
    }
    return text + (first ? "}" : " }");
  }
  if (const toml::array* array = node.as_array()) {
    std::string text = "[";
    for (std::size_t i = 0; i < array->size(); ++i) {
      if (i != 0) text += ", ";
      text += inline_node_text(*array->get(i));
    }
    return text + "]";
  }
  // The formatter gives seventeen significant digits (1.1 as
  // 1.1000000000000001); the shortest text that reads back is the writer's.
  if (const auto* number = node.as_floating_point(); number != nullptr && std::isfinite(number->get())) {
    return format_float(number->get());
  }
  return scalar_text(node);
}

}  // namespace

Result<std::string> inline_toml_text(const Json& value) {
  // Inline text quotes its keys itself: no stand-ins.
  Conversion conversion;
  auto node = json_to_node(value, conversion);
  if (conversion.failure) return Error(*conversion.failure);
  return inline_node_text(*node);
}

}  // namespace wick
