/*
 * Turns the JSON value of a target set use into a TargetSetRef. check_target_set_use gives nullopt
 * when the value is no such use, an error for the first fault it meets, or the finished reference.
 * It reads the `where` table into conditions and has parse_target_format split the format into
 * literal and field pieces. The extended attribute name check stands apart from that path.
 */
#include "checks/target_set_use.h"

#include <array>

#include "core/json.h"
#include "core/names.h"
#include "core/spec_kind.h"
#include "core/text.h"
#include "core/unicode.h"

namespace wick {
namespace {

bool is_field_name(std::string_view name) {
  if (name.empty() || name.size() > 63 || !is_ascii_lower(name[0])) return false;
  for (char c : name) {
    if (!(is_ascii_lower(c) || is_ascii_digit(c) || c == '_')) return false;
  }
  return true;
}

// The flag in each condition is false for a plain string and true for { label = "<key>" }, where
// the text is a label key. The first bad entry discards the conditions read so far.
Result<std::vector<WhereCondition>> read_where(const Json& where) {
  if (!where.is_object()) return Error("where is a table of attribute = value");
  std::vector<WhereCondition> conditions;
  for (const auto& [attribute, condition] : where.items()) {
    if (condition.is_string()) {
      conditions.push_back({attribute, false, condition.get<std::string>()});
      continue;
    }
    const Json& label = member_or_null(condition, "label");
    if (condition.is_object() && condition.size() == 1 && label.is_string()) {
      conditions.push_back({attribute, true, label.get<std::string>()});
      continue;
    }
    return Error("where." + attribute + " is a string or { label = \"<key>\" }");
  }
  return conditions;
}

// Control characters are U+0000-U+001F and U+007F-U+009F.

}  // namespace

std::optional<Result<TargetSetRef>> check_target_set_use(const Json& value) {
  if (!value.is_object() || !value.contains("targets")) return std::nullopt;
  for (const auto& [key, member] : value.items()) {
    if (key != "targets" && key != "where" && key != "format") {
      return Result<TargetSetRef>(Error("unknown key " + quoted(key) + " (targets, where, format)"));
    }
  }
  const Json& targets = value["targets"];
  if (!targets.is_string() || !is_valid_object_name(SpecKind::Targets, targets.get_ref<const std::string&>())) {
    return Result<TargetSetRef>(Error("targets names a target set"));
  }
  TargetSetRef ref;
  ref.targets = targets.get<std::string>();
  if (value.contains("where")) {
    auto where = read_where(value["where"]);
    if (!where) return Result<TargetSetRef>(where.error());
    ref.where = std::move(where).value();
  }
  // The default goes through the same parser as a given format, so leaving it out yields a single
  // field piece, "address".
  std::string format = "{address}";
  if (value.contains("format")) {
    const Json& text = value["format"];
    if (!text.is_string()) return Result<TargetSetRef>(Error("format is a string"));
    format = text.get<std::string>();
  }
  auto pieces = parse_target_format(format);
  if (!pieces) return Result<TargetSetRef>(pieces.error());
  ref.format = std::move(pieces).value();
  return Result<TargetSetRef>(std::move(ref));
}

Result<std::vector<FormatPiece>> parse_target_format(std::string_view text) {
  std::vector<FormatPiece> pieces;
  std::string literal;
  bool has_field = false;
  auto close_literal = [&] {
    // Empty literals are skipped, so "{a}{b}" gives two field pieces and nothing between them.
    if (!literal.empty()) pieces.push_back({FormatPiece::Kind::Literal, std::move(literal)});
    literal.clear();
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    // Doubled braces must be tested before single ones. "{{{host}}}" gives the literal "{", the
    // field host and the literal "}".
    bool doubled = i + 1 < text.size() && text[i + 1] == c;
    if ((c == '{' || c == '}') && doubled) {
      literal += c;
      ++i;
    } else if (c == '{') {
      std::size_t end = text.find('}', i + 1);
      if (end == std::string_view::npos) {
        return Error("format " + quoted(text) + ": unterminated {");
      }
      std::string_view name = text.substr(i + 1, end - i - 1);
      if (!is_field_name(name)) {
        return Error("format " + quoted(text) + ": {" + std::string(name) + "} is not a field");
      }
      // The pending literal goes in before the field, or the pieces would be out of order.
      close_literal();
      pieces.push_back({FormatPiece::Kind::Field, std::string(name)});
      has_field = true;
      i = end;
    } else if (c == '}') {
      return Error("format " + quoted(text) + ": a single } (write }})");
    } else {
      literal += c;
    }
  }
  close_literal();
  if (!has_field) return Error("format " + quoted(text) + " names no field");
  return pieces;
}

bool is_valid_extattr_name(std::string_view text) {
  // The limit is 128 bytes, not characters, while the loop below works on code points, so control
  // characters that take two bytes in UTF-8 are found too.
  if (text.empty() || text.size() > 128) return false;
  for (char32_t c : decode_utf8(text)) {
    if (is_control_character(c) || c == '=' || c == '~' || c == ',' || c == '&') return false;
  }
  return true;
}

}  // namespace wick
