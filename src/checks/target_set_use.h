// A template use's value that refers to a target set:
//   { targets = "<set>", where = { attr = "v", other = { label = "k" } },
//     format = "{address}:{port}" }
// and the format texts such references carry.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"
#include "core/json_fwd.h"

namespace wick {

struct WhereCondition {
  std::string attribute;
  bool label = false;  // `text` names a label key rather than a value
  std::string text;
  bool operator==(const WhereCondition&) const = default;
};

struct FormatPiece {
  enum class Kind { Literal, Field };
  Kind kind = Kind::Literal;
  std::string text;  // the literal text, or the field name
  bool operator==(const FormatPiece&) const = default;
};

struct TargetSetRef {
  std::string targets;
  std::vector<WhereCondition> where;  // ascending by attribute
  std::vector<FormatPiece> format;    // holds at least one field
  bool operator==(const TargetSetRef&) const = default;
};

// Nothing when `value` is no target-set reference (not a table, or a table
// without `targets`); else the reference, or the first problem as a
// one-line error.
std::optional<Result<TargetSetRef>> check_target_set_use(const Json& value);

// "{{" and "}}" are literal braces, "{name}" a field; fails with one line.
Result<std::vector<FormatPiece>> parse_target_format(std::string_view text);

// 1 to 128 bytes, no control character and none of = ~ , &.
bool is_valid_extattr_name(std::string_view text);

}  // namespace wick
