/*
 * Prints a syntax tree as one line for tests to compare. tree_text starts at the root, and text
 * recurses through the child indices, so its call depth is the depth of the tree. Vector selectors
 * and subqueries append their offset and @ through modifiers, which prints the offset first
 * whichever came first in the source.
 */
#include "promql/testing/tree_text.h"

#include <cmath>
#include <sstream>

#include "core/text.h"

namespace wick::promql {
namespace {

// Whole milliseconds; a remainder below 1'000'000 ns is dropped. 5m is 300'000'000'000 ns and
// prints as "300000ms".
std::string duration_text(std::int64_t ns) { return std::to_string(ns / 1'000'000) + "ms"; }

std::string modifiers(const Node& n) {
  std::string out;
  if (n.offset_ns) out += " offset " + duration_text(*n.offset_ns);
  if (n.at == AtKind::Start) out += " @start";
  if (n.at == AtKind::End) out += " @end";
  if (n.at == AtKind::Timestamp) {
    std::ostringstream s;
    s << n.at_seconds;
    out += " @" + s.str();
  }
  return out;
}

std::string text(const SyntaxTree& tree, std::uint32_t id) {
  const Node& n = tree.nodes[id];
  auto child = [&](std::size_t i) { return text(tree, n.children[i]); };
  switch (n.kind) {
    case NodeKind::NumberLiteral: {
      std::ostringstream s;
      // Streams keep six significant digits by default, so 1000 prints as "1000" but 1234567 as
      // "1.23457e+06".
      s << n.number;
      return s.str();
    }
    case NodeKind::StringLiteral:
      return "\"" + n.text + "\"";
    case NodeKind::VectorSelector: {
      std::string out = n.name;
      if (!n.matchers.empty()) {
        // Indexed by the value of MatchOp, so the order must be that of the enum.
        static const char* ops[] = {"=", "!=", "=~", "!~"};
        std::vector<std::string> items;
        for (const auto& m : n.matchers) items.push_back(m.name + ops[static_cast<int>(m.op)] + "\"" + m.value + "\"");
        out += "{" + joined(items, ",") + "}";
      }
      return out + modifiers(n);
    }
    case NodeKind::MatrixSelector:
      // The offset and @ of a range are printed by its child selector, hence before the bracket.
      return child(0) + "[" + duration_text(n.range_ns) + "]";
    case NodeKind::Subquery:
      // A step of 0 stands for none given and leaves the part after ":" empty.
      return child(0) + "[" + duration_text(n.range_ns) + ":" + (n.step_ns ? duration_text(n.step_ns) : "") + "]" +
             modifiers(n);
    case NodeKind::Paren:
      return "(" + child(0) + ")";
    case NodeKind::Unary:
      return std::string("(") + (n.op == TokenKind::Sub ? "-" : "+") + " " + child(0) + ")";
    case NodeKind::Binary: {
      std::string op = n.name;
      if (n.return_bool) op += " bool";
      const Grouping& g = n.grouping;
      if (g.present) {
        op += (g.without_or_ignoring ? " ignoring(" : " on(") + joined(g.labels, ",") + ")";
        if (g.group_side == Keyword::GroupLeft) op += " group_left(" + joined(g.include, ",") + ")";
        if (g.group_side == Keyword::GroupRight) op += " group_right(" + joined(g.include, ",") + ")";
      }
      return "(" + op + " " + child(0) + " " + child(1) + ")";
    }
    case NodeKind::Call:
    case NodeKind::Aggregate: {
      std::vector<std::string> args;
      for (std::size_t i = 0; i < n.children.size(); ++i) args.push_back(child(i));
      std::string out = n.name + "(" + joined(args, ",") + ")";
      if (n.grouping.present)
        out += (n.grouping.without_or_ignoring ? " without(" : " by(") + joined(n.grouping.labels, ",") + ")";
      return out;
    }
  }
  return "?";
}

}  // namespace

std::string tree_text(const SyntaxTree& tree) { return text(tree, tree.root); }

}  // namespace wick::promql
