#include "importers/toml_form.h"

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

ImportParseError toml_error_text(std::string_view file, std::string_view text,
                           std::optional<std::size_t> offset, std::string_view description) {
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
  return ImportParseError(line, std::string(file) + ": not valid TOML" + location + ": " +
                              std::string(trim(description)));
}

namespace {

// Without literal or multi-line strings: the formatter writes a text that holds three
// single quotes as a multi-line literal string, which those quotes end
// early, and the rest of the text is read as TOML; and a text that begins
// with a line break as a multi-line string, whose first line break TOML drops.
constexpr toml::format_flags kTomlFormat =
    toml::toml_formatter::default_flags & ~toml::format_flags::allow_literal_strings &
    ~toml::format_flags::allow_multi_line_strings;

// The formatter writes a key whose only characters outside a bare key's are
// single quotes, tabs and line feeds bare, as it stands, where TOML needs it
// quoted: the text would not read back, and a line break would start a line
// of TOML of the key's making. Such a key goes to the formatter as a stand-in
// it does quote, and its own quoted form replaces the stand-in's afterwards.
bool formatter_misquotes(std::string_view key) { return key.find_first_of("'\t\n") != std::string_view::npos; }

// Stand-ins are made of kStandInMark, the index and kStandInMark again; a
// document that holds the mark itself keeps the refusal.
constexpr char kStandInMark = '\x01';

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
  std::vector<std::string> stand_in_keys;  // the keys behind the stand-ins, by index
  bool saw_mark = false;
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
    conversion.failure = "a datetime object has further members";
    return nullptr;
  }
  if (!text.is_string()) {
    conversion.failure = "a datetime object does not hold a string";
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
    conversion.failure = "not a TOML datetime: " + text.get<std::string>();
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
      conversion.failure = "null has no TOML form";
      return nullptr;
    case Json::value_t::boolean:
      return std::make_unique<toml::value<bool>>(value.get<bool>());
    case Json::value_t::string:
      if (value.get_ref<const std::string&>().find(kStandInMark) != std::string::npos) conversion.saw_mark = true;
      return std::make_unique<toml::value<std::string>>(value.get<std::string>());
    case Json::value_t::number_unsigned: {
      auto n = value.get<std::uint64_t>();
      if (n > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        conversion.failure = "u64 value was too large";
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
      for (const auto& item : value) {
        auto node = json_to_node(item, conversion);
        if (!node) return nullptr;
        array->push_back(std::move(*node));
      }
      return array;
    }
    case Json::value_t::object: {
      if (!value.empty() && value.begin().key() == kTomlDatetimeMember) return datetime_node(value, conversion);
      auto table = std::make_unique<toml::table>();
      for (const auto& [key, member] : value.items()) {
        if (key.find(kStandInMark) != std::string::npos) conversion.saw_mark = true;
        auto node = json_to_node(member, conversion);
        if (!node) return nullptr;
        if (formatter_misquotes(key)) {
          if (conversion.saw_mark) {
            conversion.failure = "the key " + quoted(key) + " cannot be written";
            return nullptr;
          }
          std::string stand_in = kStandInMark + std::to_string(conversion.stand_in_keys.size()) + kStandInMark;
          conversion.stand_in_keys.push_back(key);
          table->insert(stand_in, std::move(*node));
        } else {
          table->insert(key, std::move(*node));
        }
      }
      return table;
    }
    default:
      conversion.failure = "a value TOML cannot hold";
      return nullptr;
  }
}

std::string scalar_text(const toml::node& node);

}  // namespace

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
  auto node = json_to_node(document, conversion);
  if (conversion.failure) return Error(*conversion.failure);
  if (conversion.saw_mark && !conversion.stand_in_keys.empty()) {
    return Error("the key " + wick::quoted(conversion.stand_in_keys.front()) + " cannot be written");
  }
  std::ostringstream out;
  out << toml::toml_formatter(*node->as_table(), kTomlFormat);
  std::string text = out.str();
  for (std::size_t i = 0; i < conversion.stand_in_keys.size(); ++i) {
    const std::string stand_in = scalar_text(toml::value<std::string>(kStandInMark + std::to_string(i) + kStandInMark));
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
  Conversion conversion;
  auto node = json_to_node(value, conversion);
  if (conversion.failure) return Error(*conversion.failure);
  return inline_node_text(*node);
}

}  // namespace wick
