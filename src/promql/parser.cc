/*
 * Turns a PromQL expression into a syntax tree by recursive descent and checks value types on the
 * way. parse_promql hands the lexer's tokens to a Parser, whose run starts at parse_expr; from
 * there control passes through binary operators, signs and powers, and postfix modifiers down to
 * primaries, which call parse_expr again for parentheses and arguments. The nodes sit in one
 * vector and name each other by index. A node is appended after its operands, so its check can
 * read their types. The parsing methods share one token position, and the first failure ends the
 * parse.
 */
#include "promql/parser.h"

#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "promql/functions.h"
#include "promql/label_regex.h"
#include "promql/lexer.h"
#include "promql/position.h"

namespace wick::promql {
namespace {

using NodeId = std::uint32_t;

// clang-format off
bool is_aggregator(Keyword k) {
  switch (k) {
    case Keyword::Sum: case Keyword::Avg: case Keyword::Count: case Keyword::Min:
    case Keyword::Max: case Keyword::Group: case Keyword::Stddev: case Keyword::Stdvar:
    case Keyword::Topk: case Keyword::Bottomk: case Keyword::CountValues: case Keyword::Quantile:
      return true;
    default:
      return false;
  }
}

// These take exactly two arguments, the parameter first, as in topk(5, x); check_aggregation
// derives its expected count from this.
bool aggregator_takes_parameter(Keyword k) {
  return k == Keyword::Topk || k == Keyword::Bottomk || k == Keyword::CountValues || k == Keyword::Quantile;
}

// Keywords that still read as a metric name where an expression starts.
bool keyword_can_name_metric(Keyword k) {
  // Words missing here, such as `bool`, `on` or `group_left`, are refused by parse_primary. An
  // aggregator counts as a name only when no "(", `by` or `without` follows it, which
  // parse_primary tests first.
  switch (k) {
    case Keyword::None: case Keyword::And: case Keyword::Or: case Keyword::Unless:
    case Keyword::By: case Keyword::Without: case Keyword::Offset: case Keyword::Start:
    case Keyword::End:
      return true;
    default:
      return is_aggregator(k);
  }
}

bool is_comparison(TokenKind k) {
  return k == TokenKind::Equal || k == TokenKind::NotEqual || k == TokenKind::Less || k == TokenKind::LessEqual ||
         k == TokenKind::Greater || k == TokenKind::GreaterEqual;
}

bool is_set_operator(Keyword k) { return k == Keyword::And || k == Keyword::Or || k == Keyword::Unless; }

// The operand types that signs and binary operators accept; strings and range vectors are refused
// there.
bool is_scalar_or_vector(ValueType t) { return t == ValueType::Scalar || t == ValueType::InstantVector; }

// Precedence of a binary operator, loosest 1 to tightest 5 (`^` is
// handled apart); 0 when the token is no binary operator.
int binary_precedence(const Token& t) {
  switch (t.kind) {
    case TokenKind::Add: case TokenKind::Sub: return 4;
    case TokenKind::Mul: case TokenKind::Div: case TokenKind::Mod: return 5;
    default: break;
  }
  if (is_comparison(t.kind)) return 3;
  if (t.kind != TokenKind::Word) return 0;
  switch (t.keyword) {
    case Keyword::Or: return 1;
    case Keyword::And: case Keyword::Unless: return 2;
    case Keyword::Atan2: return 5;
    default: return 0;
  }
}
// clang-format on

class Parser {
 public:
  // Takes over the tokens but only views the text, which must outlive the parser: the tokens'
  // texts point into it and error positions are worked out from it. The token list must not be
  // empty, because peek and take rely on a last token to stop at.
  Parser(std::string_view text, std::vector<Token> tokens) : text_(text), tokens_(std::move(tokens)) {}

  // Works once per parser, since success moves the tree out.
  Result<SyntaxTree> run() {
    if (peek().kind == TokenKind::End) return fail(peek().pos, "no expression found in input");
    WICK_ASSIGN(NodeId root, parse_expr());
    // parse_expr stops at the first token that cannot continue the expression, so leftovers have
    // to be refused here. In `foo bar` it returns after `foo`, and `bar` is reported.
    if (peek().kind != TokenKind::End) return unexpected("");
    tree_.root = root;
    return std::move(tree_);
  }

 private:
  // ---- tokens and errors ----
  const Token& peek(std::size_t ahead = 0) const {
    // Looking past the end yields the last token, End, so lookahead such as peek(1) needs no
    // bounds check at the call.
    std::size_t i = pos_ + ahead;
    return i < tokens_.size() ? tokens_[i] : tokens_.back();
  }
  const Token& take() {
    const Token& t = tokens_[pos_];
    // The position stays on the last token, so taking End repeatedly is harmless. The returned
    // reference remains valid after later calls, because the token list does not change once the
    // parser is built; callers rely on this when they keep a token for its position.
    if (pos_ + 1 < tokens_.size()) ++pos_;
    return t;
  }
  bool at_keyword(Keyword k) const { return peek().kind == TokenKind::Word && peek().keyword == k; }

  Error fail(std::size_t pos, std::string_view message) const { return error_at(text_, pos, message); }
  // Reports the token at hand, not the one last taken, so call it before consuming the offending
  // token. `where` and `expected` are optional parts: "aggregation" with "\"(\"" adds ` in
  // aggregation, expected "("` to the message.
  Error unexpected(std::string_view where, std::string_view expected = "") const {
    const Token& t = peek();
    std::string message;
    if (t.kind == TokenKind::RightParen && where.empty()) {
      message = "unexpected right parenthesis ')'";
    } else {
      message = "unexpected " + describe_token(t);
    }
    if (!where.empty()) message += " in " + std::string(where);
    if (!expected.empty()) message += ", expected " + std::string(expected);
    return fail(t.pos, message);
  }
  // Consumes the token only when it matches; on a mismatch it stays at hand so that the error
  // describes it.
  Status expect(TokenKind kind, std::string_view where, std::string_view expected) {
    if (peek().kind != kind) return unexpected(where, expected);
    take();
    return {};
  }

  // Appending may reallocate the vector, which invalidates every Node reference and pointer
  // obtained from node(). Keep ids across calls that can add nodes, and fetch references afresh
  // afterwards.
  NodeId add(Node node) {
    tree_.nodes.push_back(std::move(node));
    return static_cast<NodeId>(tree_.nodes.size() - 1);
  }
  Node& node(NodeId id) { return tree_.nodes[id]; }

  // ---- expressions ----
  Result<NodeId> parse_expr() {
    // Every nested parenthesis, call argument and aggregation argument comes back through here, so
    // this one test bounds them all. The outermost expression enters at depth 0 and the nth nested
    // parenthesis at depth n, so with a limit of 256, 255 levels of parentheses pass and the 256th
    // is refused.
    if (depth_ >= kMaxNesting) {
      return fail(peek().pos, "expression nested deeper than " + std::to_string(kMaxNesting) + " levels");
    }
    ++depth_;
    // The result is held rather than returned at once so that the depth drops again on success and
    // failure alike. Siblings therefore do not add up: in (a) + (b) each parenthesis is one level
    // deep.
    auto result = parse_binary(1);
    --depth_;
    return result;
  }

  // Precedence climbing: reads an operand, then folds in operators that bind at least as tightly
  // as min_precedence. In a + b * c the right side of `+` (4) is read with minimum 5, so it takes
  // in `*` (5) and gives a + (b * c). The minimum rises with each recursion, up to 6, so long
  // chains of operators loop here instead of deepening the stack.
  Result<NodeId> parse_binary(int min_precedence) {
    WICK_ASSIGN(NodeId lhs, parse_unary());
    while (true) {
      const Token& op = peek();
      int precedence = binary_precedence(op);
      if (precedence == 0 || precedence < min_precedence) return lhs;
      WICK_ASSIGN(Node binary, parse_binary_operator());
      // Asking for one level more than the operator's own makes equal operators group to the left:
      // in a - b - c the right side of the first `-` needs 5, stops at the second `-` (4), and the
      // loop builds (a - b) - c.
      WICK_ASSIGN(NodeId rhs, parse_binary(precedence + 1));
      // The operands must be in place before check_binary, which reads their types through these
      // ids and sets the type of the new node.
      binary.children = {lhs, rhs};
      WICK_TRY(check_binary(binary));
      lhs = add(std::move(binary));
    }
  }

  // The operator token at hand and its modifiers, as a node still without
  // operands.
  Result<Node> parse_binary_operator() {
    const Token& op = take();
    Node binary;
    binary.kind = NodeKind::Binary;
    binary.pos = op.pos;
    binary.op = op.kind;
    // Symbol operators get None here, so the set operator test in check_binary can look at the
    // keyword alone.
    binary.op_keyword = op.kind == TokenKind::Word ? op.keyword : Keyword::None;
    binary.name = std::string(op.text);
    WICK_TRY(parse_binary_modifiers(binary));
    return binary;
  }

  // The order is fixed: `bool`, then `on` or `ignoring` with its labels, then `group_left` or
  // `group_right`. A group modifier without `on` or `ignoring` before it is not consumed here and
  // fails as the start of the right operand.
  Status parse_binary_modifiers(Node& binary) {
    if (at_keyword(Keyword::Bool)) {
      take();
      binary.return_bool = true;
    }
    if (at_keyword(Keyword::On) || at_keyword(Keyword::Ignoring)) {
      binary.grouping.present = true;
      binary.grouping.without_or_ignoring = take().keyword == Keyword::Ignoring;
      WICK_TRY(parse_label_list(binary.grouping.labels));
      if (at_keyword(Keyword::GroupLeft) || at_keyword(Keyword::GroupRight)) {
        binary.grouping.group_side = take().keyword;
        // The label list is optional, but a parenthesis right after the group modifier is always
        // read as that list and not as the right operand. So a * on(x) group_left (b + c) fails at
        // the `+`, while group_left () (b + c) parses.
        if (peek().kind == TokenKind::LeftParen) WICK_TRY(parse_label_list(binary.grouping.include));
      }
    }
    return {};
  }

  // Applies the operand rules and sets the result type. It may also clear the grouping, which is
  // why the node is not const. No node is added in here, so the two references stay valid
  // throughout.
  Status check_binary(Node& binary) {
    const Node& lhs = node(binary.children[0]);
    const Node& rhs = node(binary.children[1]);
    const std::string& op_name = binary.name;
    bool comparison = is_comparison(binary.op);
    bool set_op = is_set_operator(binary.op_keyword);
    if (binary.return_bool && !comparison) {
      return fail(binary.pos, "bool modifier can only be used on comparison operators");
    }
    if (!is_scalar_or_vector(lhs.type) || !is_scalar_or_vector(rhs.type)) {
      return fail(binary.pos, "binary expression must contain only scalar and instant vector types");
    }
    bool both_vectors = lhs.type == ValueType::InstantVector && rhs.type == ValueType::InstantVector;
    // Both operands being scalars is the one case where `bool` is required: 1 > 2 is refused, 1 >
    // bool 2 is accepted, and foo > 2 needs no modifier.
    if (comparison && !binary.return_bool && lhs.type == ValueType::Scalar && rhs.type == ValueType::Scalar) {
      return fail(binary.pos, "comparisons between scalars must use the bool modifier");
    }
    if (set_op && !both_vectors) {
      return fail(binary.pos, "set operator \"" + op_name + "\" not allowed in binary scalar expression");
    }
    Grouping& g = binary.grouping;
    if (g.present && !both_vectors) {
      if (!g.labels.empty()) return fail(binary.pos, "vector matching only allowed between instant vectors");
      // An empty list such as 2 * on() foo is tolerated with a scalar operand. Resetting the whole
      // grouping also drops any group side and included labels, so the tree shows no vector
      // matching for such a node.
      g = Grouping{};
    }
    if (set_op && g.group_side != Keyword::None) {
      return fail(binary.pos, "no grouping allowed for \"" + op_name + "\" operation");
    }
    // Only `on` conflicts with the included labels: on(x) group_left(x) is refused, whereas
    // ignoring(x) group_left(x) passes.
    if (g.present && !g.without_or_ignoring) {
      for (const auto& label : g.include) {
        for (const auto& on : g.labels) {
          if (label == on) {
            return fail(binary.pos, "label \"" + label + "\" must not occur in on() and in the group modifier at once");
          }
        }
      }
    }
    // One instant vector makes the result an instant vector; two scalars give a scalar. Other
    // operand types were refused above.
    binary.type = (lhs.type == ValueType::InstantVector || rhs.type == ValueType::InstantVector)
                      ? ValueType::InstantVector
                      : ValueType::Scalar;
    return {};
  }

  // Prefix signs, then operands joined by `^`, which binds right to left
  // and tighter than the signs: -a ^ -b ^ c is -(a ^ -(b ^ c)). `^` takes
  // the modifiers of every binary operator. Built without recursion, so
  // that long chains cost no stack.
  Result<NodeId> parse_unary() {
    // One link of the chain. The signs point into the token list, which stays unchanged during the
    // parse. Every operand but the last has `pow` set, because the reading loop goes on only after
    // a `^`.
    struct Operand {
      std::vector<const Token*> signs;
      NodeId value;
      std::optional<Node> pow;  // the `^` after this operand
    };
    std::vector<Operand> chain;
    while (true) {
      Operand operand;
      while (peek().kind == TokenKind::Add || peek().kind == TokenKind::Sub) operand.signs.push_back(&take());
      WICK_ASSIGN(operand.value, parse_postfix());
      bool more = peek().kind == TokenKind::Pow;
      if (more) {
        WICK_ASSIGN(operand.pow, parse_binary_operator());
      }
      chain.push_back(std::move(operand));
      if (!more) break;
    }
    NodeId result = kNoNode;
    // Folds from the right. For -a ^ -b ^ c the result starts as c, becomes b ^ c and then its
    // negation, and finally a raised to that, negated. The power is built before the operand's own
    // signs are applied, which is what makes `^` bind tighter than they do.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
      NodeId value = it->value;
      if (result != kNoNode) {
        Node binary = std::move(*it->pow);
        binary.children = {value, result};
        WICK_TRY(check_binary(binary));
        value = add(std::move(binary));
      }
      // The sign nearest the operand is applied first, so + - a becomes +(-a).
      for (auto sign = it->signs.rbegin(); sign != it->signs.rend(); ++sign) {
        WICK_ASSIGN(value, make_unary(**sign, value));
      }
      result = value;
    }
    return result;
  }

  // The operand's type carries over to the result. It is copied out of the node because add may
  // move the nodes in memory.
  Result<NodeId> make_unary(const Token& sign, NodeId operand) {
    ValueType type = node(operand).type;
    if (!is_scalar_or_vector(type)) {
      return fail(sign.pos,
                  std::string("unary expression only allowed on expressions of type scalar or instant vector, got ") +
                      value_type_name(type));
    }
    Node unary;
    unary.kind = NodeKind::Unary;
    unary.pos = sign.pos;
    unary.op = sign.kind;
    unary.type = type;
    unary.children = {operand};
    return add(std::move(unary));
  }

  // A primary expression followed by ranges, subqueries, offsets and @.
  Result<NodeId> parse_postfix() {
    WICK_ASSIGN(NodeId id, parse_primary());
    while (true) {
      if (peek().kind == TokenKind::LeftBracket) {
        WICK_ASSIGN(id, parse_range_or_subquery(id));
      } else if (at_keyword(Keyword::Offset)) {
        WICK_TRY(parse_offset(id));
      } else if (peek().kind == TokenKind::At) {
        WICK_TRY(parse_at(id));
      } else {
        return id;
      }
    }
  }

  // What follows the duration decides the node: foo[5m] is a matrix selector, while foo[5m:1m] and
  // foo[5m:] are subqueries, the last with its step left at the node's default.
  Result<NodeId> parse_range_or_subquery(NodeId operand) {
    const Token& open = take();
    WICK_ASSIGN(std::int64_t range, parse_positive_duration("range"));
    if (peek().kind == TokenKind::RightBracket) {
      take();
      const Node& selector = node(operand);
      // The node kind is tested and not the type: a call or a parenthesized selector may also be
      // an instant vector, yet (foo)[5m] is refused while (foo)[5m:] is allowed.
      if (selector.kind != NodeKind::VectorSelector) {
        return fail(open.pos, "ranges only allowed for vector selectors");
      }
      // A range selector takes its modifiers after the bracket, so foo offset 1m [5m] is refused.
      // The subquery path below has no such rule.
      if (selector.offset_ns) return fail(open.pos, "no offset modifiers allowed before range");
      if (selector.at != AtKind::None) return fail(open.pos, "no @ modifiers allowed before range");
      Node matrix;
      matrix.kind = NodeKind::MatrixSelector;
      matrix.type = ValueType::RangeVector;
      matrix.pos = selector.pos;
      matrix.range_ns = range;
      matrix.children = {operand};
      return add(std::move(matrix));
    }
    if (peek().kind != TokenKind::Colon) return unexpected("range", "\":\" or \"]\"");
    take();
    Node subquery;
    subquery.kind = NodeKind::Subquery;
    subquery.type = ValueType::RangeVector;
    subquery.pos = node(operand).pos;
    subquery.range_ns = range;
    if (peek().kind != TokenKind::RightBracket) {
      WICK_ASSIGN(subquery.step_ns, parse_positive_duration("subquery step"));
    }
    WICK_TRY(expect(TokenKind::RightBracket, "subquery", "\"]\""));
    // Checked after the closing bracket, so a syntax error inside the brackets is reported before
    // a wrong operand type.
    ValueType type = node(operand).type;
    if (type != ValueType::InstantVector) {
      return fail(open.pos, std::string("subquery is only allowed on an instant vector, got ") + value_type_name(type));
    }
    subquery.children = {operand};
    return add(std::move(subquery));
  }

  Result<std::int64_t> parse_positive_duration(std::string_view where) {
    if (peek().kind != TokenKind::Duration) return unexpected(where, "duration");
    const Token& t = take();
    // Zero is refused for ranges, steps and offsets alike. parse_offset depends on this, since it
    // negates the value and tests a stored offset for being set.
    if (t.duration_ns <= 0) return fail(t.pos, "duration must be greater than 0");
    return t.duration_ns;
  }

  // The node that holds the modifiers of `id`: a vector selector, the
  // selector under a matrix selector, or a subquery.
  Result<Node*> modifier_target(NodeId id, std::size_t pos, std::string_view modifier) {
    Node& n = node(id);
    if (n.kind == NodeKind::VectorSelector || n.kind == NodeKind::Subquery) return &n;
    if (n.kind == NodeKind::MatrixSelector) return &node(n.children[0]);
    return fail(pos, std::string(modifier) +
                         " modifier must follow an instant vector selector, a range vector selector or a subquery");
  }

  Status parse_offset(NodeId id) {
    const Token& keyword = take();
    WICK_ASSIGN(Node * target, modifier_target(id, keyword.pos, "offset"));
    bool negative = false;
    if (peek().kind == TokenKind::Sub) {
      take();
      negative = true;
    }
    // The sign was taken separately, so the duration itself is positive and negating it cannot
    // overflow. offset -5m stores minus the length of 5m.
    WICK_ASSIGN(std::int64_t duration, parse_positive_duration("offset"));
    if (target->offset_ns) return fail(keyword.pos, "offset may not be set more than once");
    target->offset_ns = negative ? -duration : duration;
    return {};
  }

  Status parse_at(NodeId id) {
    const Token& at = take();
    WICK_ASSIGN(Node * target, modifier_target(id, at.pos, "@"));
    AtKind kind = AtKind::Timestamp;
    double seconds = 0;
    if (at_keyword(Keyword::Start) || at_keyword(Keyword::End)) {
      kind = take().keyword == Keyword::Start ? AtKind::Start : AtKind::End;
      WICK_TRY(expect(TokenKind::LeftParen, "@", "\"(\""));
      WICK_TRY(expect(TokenKind::RightParen, "@", "\")\""));
    } else {
      bool negative = false;
      // At most one sign is taken; after a second one the token at hand is no number and the
      // timestamp is refused.
      if (peek().kind == TokenKind::Add || peek().kind == TokenKind::Sub) negative = take().kind == TokenKind::Sub;
      if (peek().kind != TokenKind::Number) return unexpected("@", "timestamp");
      seconds = take().number;
      if (negative) seconds = -seconds;
      // The timestamp must fit in a signed 64-bit count.
      constexpr double kLimit = 9223372036854775808.0;
      // Written as a negated conjunction so that NaN, which fails both comparisons, is refused
      // along with the infinities. Both bounds are exclusive, so minus 2^63 itself is refused too.
      if (!(seconds < kLimit && seconds > -kLimit)) {
        return fail(at.pos, "timestamp out of bounds for @ modifier");
      }
    }
    if (target->at != AtKind::None) return fail(at.pos, "@ may not be set more than once");
    target->at = kind;
    // With start() or end() the seconds stay 0 and the kind alone carries the meaning.
    target->at_seconds = seconds;
    return {};
  }

  Result<NodeId> parse_primary() {
    const Token& t = peek();
    switch (t.kind) {
      case TokenKind::Number: {
        take();
        Node n;
        n.kind = NodeKind::NumberLiteral;
        n.pos = t.pos;
        n.number = t.number;
        return add(std::move(n));
      }
      case TokenKind::String: {
        take();
        Node n;
        n.kind = NodeKind::StringLiteral;
        n.type = ValueType::String;
        n.pos = t.pos;
        n.text = t.string_value;
        return add(std::move(n));
      }
      case TokenKind::LeftParen:
        return parse_paren();
      case TokenKind::LeftBrace:
        return parse_vector_selector(nullptr);
      case TokenKind::Word:
        break;
      default:
        return unexpected("");
    }
    // An aggregator name is an aggregation only if "(", `by` or `without` comes next. Otherwise,
    // as in sum{job="a"} or sum + 1, it goes on as a metric name.
    if (is_aggregator(t.keyword)) {
      const Token& next = peek(1);
      bool by_or_without =
          next.kind == TokenKind::Word && (next.keyword == Keyword::By || next.keyword == Keyword::Without);
      if (next.kind == TokenKind::LeftParen || by_or_without) return parse_aggregation();
    }
    if (!keyword_can_name_metric(t.keyword)) return unexpected("");
    // Only plain words call functions. A keyword or a name with a colon becomes a selector, and a
    // "(" after it is left over as an unexpected token.
    if (t.keyword == Keyword::None && !t.has_colon && peek(1).kind == TokenKind::LeftParen) {
      return parse_call();
    }
    take();
    return parse_vector_selector(&t);
  }

  Result<NodeId> parse_paren() {
    const Token& open = take();
    WICK_ASSIGN(NodeId inner, parse_expr());
    if (peek().kind != TokenKind::RightParen) {
      // At the end of input the error points to the opening parenthesis, which is the more useful
      // place; for any other token it points to that token.
      if (peek().kind == TokenKind::End) return fail(open.pos, "unclosed left parenthesis");
      return unexpected("parentheses", "\")\"");
    }
    take();
    Node n;
    n.kind = NodeKind::Paren;
    n.pos = open.pos;
    // Parentheses keep the type of what they enclose, strings and range vectors included, but form
    // a node of their own, so offset and @ cannot follow them.
    n.type = node(inner).type;
    n.children = {inner};
    return add(std::move(n));
  }

  // ---- selectors ----
  Result<NodeId> parse_vector_selector(const Token* name) {
    Node n;
    n.kind = NodeKind::VectorSelector;
    n.type = ValueType::InstantVector;
    n.pos = name ? name->pos : peek().pos;
    if (name) n.name = std::string(name->text);
    if (peek().kind == TokenKind::LeftBrace) {
      take();
      WICK_TRY(parse_matchers(n.matchers));
    }
    WICK_TRY(check_selector(n));
    return add(std::move(n));
  }

  // Starts after the opening brace and consumes the closing one. One trailing comma is accepted,
  // as in {a="b",}, but {,} is not. Empty braces pass here and are left to check_selector.
  Status parse_matchers(std::vector<LabelMatcher>& matchers) {
    while (peek().kind != TokenKind::RightBrace) {
      if (peek().kind != TokenKind::Word) return unexpected("label matching", "label name or \"}\"");
      LabelMatcher m;
      m.name = std::string(take().text);
      // The operator is consumed only after the switch, so that an unsuitable token is still at
      // hand for the error.
      const Token& op = peek();
      switch (op.kind) {
        case TokenKind::Assign:
          m.op = MatchOp::Equal;
          break;
        case TokenKind::NotEqual:
          m.op = MatchOp::NotEqual;
          break;
        case TokenKind::RegexMatch:
          m.op = MatchOp::Regex;
          break;
        case TokenKind::RegexNoMatch:
          m.op = MatchOp::NotRegex;
          break;
        default:
          return unexpected("label matching", "label matching operator");
      }
      take();
      if (peek().kind != TokenKind::String) return unexpected("label matching", "string");
      m.value = take().string_value;
      matchers.push_back(std::move(m));
      if (peek().kind == TokenKind::Comma) {
        take();
      } else if (peek().kind != TokenKind::RightBrace) {
        return unexpected("label matching", "\",\" or \"}\"");
      }
    }
    take();
    return {};
  }

  // A selector needs a metric name or at least one matcher that rejects the empty string.
  // {job!=""} qualifies; {job!="a"} does not, since an empty value differs from "a" and so
  // matches.
  Status check_selector(const Node& n) {
    bool non_empty = !n.name.empty();
    for (const auto& m : n.matchers) {
      bool matches_empty = false;
      switch (m.op) {
        case MatchOp::Equal:
          matches_empty = m.value.empty();
          break;
        case MatchOp::NotEqual:
          matches_empty = !m.value.empty();
          break;
        case MatchOp::Regex:
        case MatchOp::NotRegex: {
          // Runs for every regex matcher, even once the selector is known to qualify, because this
          // call also reports invalid patterns. Leaving the loop early would let them through.
          WICK_ASSIGN(bool full, regex_matches_empty(n.pos, m.value));
          // A regex matcher matches empty when its pattern does, and a negated one when its
          // pattern does not: `.*` gives true for =~ and false for !~.
          matches_empty = (m.op == MatchOp::Regex) == full;
          break;
        }
      }
      non_empty = non_empty || !matches_empty;
      // The operator does not matter: foo{__name__!="bar"} is refused as well. Without a name in
      // front, __name__ is treated like other labels.
      if (m.name == "__name__" && !n.name.empty()) {
        return fail(n.pos, "metric name must not be set twice: \"" + n.name + "\" and \"" + m.value + "\"");
      }
    }
    if (!non_empty) return fail(n.pos, "vector selector must contain at least one non-empty matcher");
    return {};
  }

  Result<bool> regex_matches_empty(std::size_t pos, const std::string& pattern) {
    auto checked = check_label_regex(pattern);
    if (!checked) return fail(pos, checked.error().root_message());
    return *checked;
  }

  // ---- calls and aggregations ----
  Result<NodeId> parse_call() {
    const Token& name = take();
    take();  // (
    Node call;
    call.kind = NodeKind::Call;
    call.pos = name.pos;
    call.name = std::string(name.text);
    // Looked up before the arguments are read, so an unknown function is reported ahead of any
    // error inside its parentheses.
    const Function* function = find_function(call.name);
    if (!function) return fail(name.pos, "unknown function with name \"" + call.name + "\"");
    while (peek().kind != TokenKind::RightParen) {
      WICK_ASSIGN(NodeId arg, parse_expr());
      call.children.push_back(arg);
      if (peek().kind == TokenKind::Comma) {
        const Token& comma = take();
        if (peek().kind == TokenKind::RightParen)
          return fail(comma.pos, "trailing commas not allowed in function call args");
      } else if (peek().kind != TokenKind::RightParen) {
        return unexpected("call to \"" + call.name + "\"", "\",\" or \")\"");
      }
    }
    take();
    WICK_TRY(check_call(call, *function));
    call.type = function->return_type;
    return add(std::move(call));
  }

  // With `variadic` 0 the count must equal the listed types; with 1 the last argument may be left
  // out; with any other value it may be left out or repeated without limit. For two listed types,
  // 1 allows one or two arguments. A nonzero `variadic` requires at least one listed type, or the
  // subtraction below wraps around.
  Status check_call(const Node& call, const Function& f) {
    std::size_t fixed = f.arg_types.size() - (f.variadic != 0 ? 1 : 0);
    std::size_t given = call.children.size();
    std::string counts = " argument(s) in call to \"" + call.name + "\", got " + std::to_string(given);
    if (f.variadic == 0 && given != fixed) return fail(call.pos, "expected " + std::to_string(fixed) + counts);
    if (given < fixed) return fail(call.pos, "expected at least " + std::to_string(fixed) + counts);
    if (f.variadic == 1 && given > f.arg_types.size()) {
      return fail(call.pos, "expected at most " + std::to_string(f.arg_types.size()) + counts);
    }
    for (std::size_t i = 0; i < given; ++i) {
      // Arguments beyond the list take the last listed type. With no listed types the subtraction
      // wraps, but the count check has then let no argument through, so the loop does not run.
      ValueType want = f.arg_types[std::min(i, f.arg_types.size() - 1)];
      const Node& arg = node(call.children[i]);
      if (arg.type != want) {
        return fail(arg.pos, std::string("expected type ") + value_type_name(want) + " in call to function \"" +
                                 call.name + "\", got " + value_type_name(arg.type));
      }
    }
    return {};
  }

  // The grouping may stand before or after the arguments: sum by (a) (x) and sum(x) by (a) build
  // the same grouping.
  Result<NodeId> parse_aggregation() {
    const Token& op = take();
    Node agg;
    agg.kind = NodeKind::Aggregate;
    agg.type = ValueType::InstantVector;
    agg.pos = op.pos;
    agg.op_keyword = op.keyword;
    agg.name = std::string(op.text);
    if (peek().kind == TokenKind::Word) WICK_TRY(parse_aggregation_grouping(agg.grouping));
    if (peek().kind != TokenKind::LeftParen) return unexpected("aggregation", "\"(\"");
    take();
    while (peek().kind != TokenKind::RightParen) {
      WICK_ASSIGN(NodeId arg, parse_expr());
      agg.children.push_back(arg);
      if (peek().kind == TokenKind::Comma) {
        const Token& comma = take();
        if (peek().kind == TokenKind::RightParen)
          return fail(comma.pos, "trailing commas not allowed in function call args");
      } else if (peek().kind != TokenKind::RightParen) {
        return unexpected("aggregation", "\",\" or \")\"");
      }
    }
    take();
    // A second grouping is not consumed when one came first, so in sum by (a) (x) by (b) the last
    // `by` is left over and refused by the caller.
    if (!agg.grouping.present && peek().kind == TokenKind::Word &&
        (peek().keyword == Keyword::By || peek().keyword == Keyword::Without)) {
      WICK_TRY(parse_aggregation_grouping(agg.grouping));
    }
    WICK_TRY(check_aggregation(agg));
    return add(std::move(agg));
  }

  Status parse_aggregation_grouping(Grouping& g) {
    if (!at_keyword(Keyword::By) && !at_keyword(Keyword::Without)) return unexpected("aggregation", "\"(\"");
    // Set even for an empty list, so that by () remains distinct from no grouping at all.
    g.present = true;
    g.without_or_ignoring = take().keyword == Keyword::Without;
    return parse_label_list(g.labels);
  }

  Status check_aggregation(const Node& agg) {
    if (agg.children.empty()) return fail(agg.pos, "no arguments for aggregate expression provided");
    std::size_t want = aggregator_takes_parameter(agg.op_keyword) ? 2 : 1;
    if (agg.children.size() != want) {
      return fail(agg.pos, "wrong number of arguments for aggregate expression provided, expected " +
                               std::to_string(want) + ", got " + std::to_string(agg.children.size()));
    }
    if (want == 2) {
      const Node& param = node(agg.children[0]);
      ValueType param_type = agg.op_keyword == Keyword::CountValues ? ValueType::String : ValueType::Scalar;
      if (param.type != param_type) {
        return fail(param.pos, std::string("expected type ") + value_type_name(param_type) +
                                   " in aggregation parameter, got " + value_type_name(param.type));
      }
    }
    // The aggregated vector is the last argument, with or without a parameter. The parameter
    // before it must be a string for count_values and a scalar for the others.
    const Node& operand = node(agg.children.back());
    if (operand.type != ValueType::InstantVector) {
      return fail(operand.pos, std::string("expected type instant vector in aggregation expression, got ") +
                                   value_type_name(operand.type));
    }
    return {};
  }

  // "(" label, ... ")" with an optional trailing comma. Any keyword but
  // `without` serves as a label name here.
  Status parse_label_list(std::vector<std::string>& labels) {
    WICK_TRY(expect(TokenKind::LeftParen, "grouping", "\"(\""));
    while (peek().kind != TokenKind::RightParen) {
      const Token& t = peek();
      if (t.kind != TokenKind::Word || t.has_colon || t.keyword == Keyword::Without) {
        return unexpected("grouping", "label");
      }
      labels.emplace_back(take().text);
      if (peek().kind == TokenKind::Comma) {
        take();
      } else if (peek().kind != TokenKind::RightParen) {
        return unexpected("grouping", "\",\" or \")\"");
      }
    }
    take();
    return {};
  }

  std::string_view text_;
  std::vector<Token> tokens_;
  // Index of the next token to read; take keeps it within the list.
  std::size_t pos_ = 0;
  // Number of parse_expr calls now active, compared with kMaxNesting.
  int depth_ = 0;
  SyntaxTree tree_;
};

}  // namespace

const char* value_type_name(ValueType type) {
  switch (type) {
    case ValueType::Scalar:
      return "scalar";
    case ValueType::String:
      return "string";
    case ValueType::InstantVector:
      return "instant vector";
    case ValueType::RangeVector:
      return "range vector";
  }
  // Reached only by a value outside the enumerators. Callers append the result to a std::string,
  // so it must not be null.
  return "";
}

// Lexing covers the whole text before parsing starts, so a lexical error near the end is reported
// ahead of a syntax error near the beginning.
Result<SyntaxTree> parse_promql(std::string_view text) {
  WICK_ASSIGN(auto tokens, lex_promql(text));
  return Parser(text, std::move(tokens)).run();
}

}  // namespace wick::promql
