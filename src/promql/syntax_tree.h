// The syntax tree of a parsed PromQL expression.
//
// Nodes live in one vector and refer to their children by index, so that a
// long chain of operators needs neither deep recursion to free nor to walk.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "promql/token.h"

namespace wick::promql {

enum class ValueType { Scalar, String, InstantVector, RangeVector };

// "scalar", "string", "instant vector", "range vector".
const char* value_type_name(ValueType type);

enum class NodeKind {
  NumberLiteral,
  StringLiteral,
  VectorSelector,
  MatrixSelector,
  Subquery,
  Paren,
  Unary,
  Binary,
  Call,
  Aggregate,
};

enum class MatchOp { Equal, NotEqual, Regex, NotRegex };

struct LabelMatcher {
  std::string name;
  MatchOp op = MatchOp::Equal;
  std::string value;
};

enum class AtKind { None, Timestamp, Start, End };

// The grouping of an aggregation or the vector matching of a binary operator.
struct Grouping {
  bool present = false;
  bool without_or_ignoring = false;  // `without` / `ignoring`, else `by` / `on`
  std::vector<std::string> labels;
  Keyword group_side = Keyword::None;  // GroupLeft or GroupRight
  std::vector<std::string> include;    // labels of group_left / group_right
};

constexpr std::uint32_t kNoNode = 0xFFFFFFFF;

struct Node {
  NodeKind kind = NodeKind::NumberLiteral;
  ValueType type = ValueType::Scalar;
  std::size_t pos = 0;
  // Unary and Binary: the operator token; Aggregate: the aggregator keyword.
  TokenKind op = TokenKind::End;
  Keyword op_keyword = Keyword::None;  // `and`, `or`, `unless`, `atan2`
  std::vector<std::uint32_t> children;
  std::string name;                       // metric, function or aggregator name
  std::vector<LabelMatcher> matchers;     // VectorSelector
  Grouping grouping;                      // Aggregate, Binary
  bool return_bool = false;               // Binary with `bool`
  double number = 0;                      // NumberLiteral
  std::string text;                       // StringLiteral
  std::int64_t range_ns = 0;              // MatrixSelector, Subquery
  std::int64_t step_ns = 0;               // Subquery; 0 when not given
  std::optional<std::int64_t> offset_ns;  // selectors and subqueries
  AtKind at = AtKind::None;
  double at_seconds = 0;
};

struct SyntaxTree {
  std::vector<Node> nodes;
  std::uint32_t root = kNoNode;
};

}  // namespace wick::promql
