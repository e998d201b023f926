/*
 * Turns JSON values into display text for table cells. The lookup functions find a value in a
 * record and pass it to value_text, which descends through arrays and, with object_pairs_text,
 * through objects. The time and selector forms adjust or replace that result. Strings and member
 * names go through single_line on the way; field_lines is the exception that can return raw line
 * feeds.
 */
#include "output/cell_text.h"

#include "core/json.h"
#include "core/json_text.h"
#include "core/selector.h"
#include "output/terminal_text.h"

namespace wick {

std::string field_text(const Json& record, std::string_view field) {
  const Json* value = nullptr;
  if (!field.empty() && field.front() == '/') {
    value = json_pointer(record, field);
  } else if (record.is_object()) {
    auto it = record.find(field);
    if (it != record.end()) value = &*it;
  }
  // A member that is present but null also gives "-", through value_text.
  return value ? value_text(*value) : "-";
}

std::string field_lines(const Json& record, std::string_view field) {
  const Json& value = member_or_null(record, field);
  if (value.is_string() && !value.get_ref<const std::string&>().empty()) return value.get<std::string>();
  return field_text(record, field);
}

std::string time_text(const Json& record, std::string_view field) {
  std::string text = field_text(record, field);
  cut_time_text(text);
  return text;
}

void cut_time_text(std::string& text) {
  // "2024-05-01T12:34:56" is 19 bytes, so a text needs a 20th byte before there is something to
  // cut. Shorter texts, "-" among them, stay as they are, and the size test also guards the reads
  // of indexes 10 and 19.
  if (text.size() <= 19 || text[10] != 'T') return;
  // Server timestamps are ASCII; should byte 19 fall inside a character,
  // cut before that character rather than through it.
  std::size_t cut = 19;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  text.resize(cut);
  text += 'Z';
}

// Nesting leaves no brackets in the text: [1,[2,3],null] gives "1,2,3,-".
std::string value_text(const Json& value) {
  switch (value.type()) {
    case Json::value_t::boolean:
      return value.get<bool>() ? "yes" : "no";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
      return to_json_compact(value);
    case Json::value_t::string: {
      const auto& text = value.get_ref<const std::string&>();
      return text.empty() ? "-" : single_line(text);
    }
    case Json::value_t::array: {
      if (value.empty()) return "-";
      std::string out;
      bool first = true;
      for (const Json& element : value) {
        // An element's text may be empty (an empty display_name), so the
        // separator cannot be decided by what was written so far.
        if (!first) out += ',';
        first = false;
        out += value_text(element);
      }
      return out;
    }
    case Json::value_t::object: {
      if (value.empty()) return "-";
      const Json& display_name = member_or_null(value, "display_name");
      // An empty display_name gives an empty text here, not the "-" of an empty string value.
      if (display_name.is_string()) return single_line(display_name.get_ref<const std::string&>());
      return object_pairs_text(value);
    }
    default:
      return "-";
  }
}

std::string object_pairs_text(const Json& object) {
  std::string out;
  if (!object.is_object()) return out;
  for (auto it = object.begin(); it != object.end(); ++it) {
    if (it != object.begin()) out += ',';
    out += single_line(it.key());
    out += '=';
    out += value_text(it.value());
  }
  return out;
}

std::string selector_text(const Json& value) {
  // Must be tested before emptiness: a value that is no selector differs from a selector without
  // conditions, which matches all hosts.
  auto selector = label_selector_from_table(value);
  if (!selector) return value_text(value);
  return selector->empty() ? "(all hosts)" : to_json_compact(value);
}

}  // namespace wick
