/*
 * Turns a parsed pipeline back into indented text that a test can compare as one string. tree_text
 * writes the sections and passes their bodies to append_body, which sends each statement to the
 * plugin or the conditional writer; the latter calls append_body again one level deeper.
 * condition_shape is a separate entry that tree_text does not use: the tree shows a condition by
 * its stored text, the shape shows how it was parsed.
 */
#include "importers/logstash/testing/lscl_tree_text.h"

#include <variant>
#include <vector>

namespace wick {

namespace {

// The content goes back between its own quotes with no unescaping, so 'a' and "a" stay distinct.
std::string string_text(const QuotedString& string) { return string.quote + string.content + string.quote; }

std::string key_text(const HashKey& key) {
  if (const auto* string = std::get_if<QuotedString>(&key)) return string_text(*string);
  if (const auto* word = std::get_if<ConfigBareword>(&key)) return word->text;
  return std::get<ConfigNumber>(key).text;
}

// Declared ahead because append_branch and append_body call each other.
void append_body(std::string& out, const std::vector<PipelineStatement>& body, int depth);

// depth must not be negative: the cast to an unsigned size would ask for a huge indent.
void append_line(std::string& out, int depth, const std::string& line) {
  out.append(static_cast<std::size_t>(depth) * 2, ' ');
  out += line;
  out += '\n';
}

void append_plugin(std::string& out, const PluginBlock& plugin, int depth) {
  if (plugin.attributes.empty()) {
    append_line(out, depth, plugin.name + " {}");
    return;
  }
  append_line(out, depth, plugin.name + " {");
  for (const PluginAttribute& attribute : plugin.attributes) {
    append_line(out, depth + 1, attribute.name + " => " + value_text(attribute.value));
  }
  append_line(out, depth, "}");
}

// No brace closes a clause before the next one: an else if or else line ends the body above it,
// and a single } closes the whole chain.
void append_branch(std::string& out, const ConditionalBranch& branch, int depth) {
  for (std::size_t i = 0; i < branch.clauses.size(); ++i) {
    const IfClause& clause = branch.clauses[i];
    append_line(out, depth, (i == 0 ? "if " : "else if ") + clause.condition_text + " {");
    append_body(out, clause.body, depth + 1);
  }
  // An else that is present but empty still prints its line, which tells it from a missing one.
  if (branch.else_body) {
    append_line(out, depth, "else {");
    append_body(out, *branch.else_body, depth + 1);
  }
  append_line(out, depth, "}");
}

void append_body(std::string& out, const std::vector<PipelineStatement>& body, int depth) {
  for (const PipelineStatement& statement : body) {
    if (const auto* plugin = std::get_if<PluginBlock>(&statement.node)) {
      append_plugin(out, *plugin, depth);
    } else {
      append_branch(out, std::get<ConditionalBranch>(statement.node), depth);
    }
  }
}

std::string operand_shape(const ConditionOperand& operand) {
  switch (operand.kind) {
    case ConditionOperand::Kind::string:
      return "str";
    case ConditionOperand::Kind::number:
      // Only numbers show their text and offset: 15 at offset 7 gives num(15@7).
      return "num(" + operand.number_text + "@" + std::to_string(operand.number_offset) + ")";
    case ConditionOperand::Kind::selector:
      return "sel";
    case ConditionOperand::Kind::array:
      return "arr";
    case ConditionOperand::Kind::method_call:
      return "call";
    case ConditionOperand::Kind::regexp:
      return "re";
  }
  // Reached only by a kind with no case above, so a new kind shows up as ? until it gets one.
  return "?";
}

// Groups recurse through condition_shape and keep their brackets, so the nesting stays visible.
// Comparisons read cmp whichever operator they hold, and a match shows its left side only.
std::string expression_shape(const ConditionExpression& expression) {
  if (const auto* group = std::get_if<ConditionGroup>(&expression.node)) {
    return "(" + condition_shape(group->condition) + ")";
  }
  if (const auto* negated = std::get_if<NegatedConditionGroup>(&expression.node)) {
    return "!(" + condition_shape(negated->condition) + ")";
  }
  if (std::holds_alternative<NegatedSelector>(expression.node)) return "!sel";
  if (const auto* membership = std::get_if<MembershipTest>(&expression.node)) {
    return operand_shape(membership->left) + " in " + operand_shape(membership->right);
  }
  if (const auto* comparison = std::get_if<ComparisonTest>(&expression.node)) {
    return operand_shape(comparison->left) + " cmp " + operand_shape(comparison->right);
  }
  if (const auto* match = std::get_if<RegexpMatchTest>(&expression.node)) {
    return operand_shape(match->left) + " =~";
  }
  return operand_shape(std::get<ConditionOperand>(expression.node));
}

}  // namespace

// Needs at least one expression, and one more expression than operators: operator i stands between
// expressions i and i + 1. Three selectors joined by and, then or, give "sel and sel or sel", with
// no brackets added for precedence.
std::string condition_shape(const ParsedCondition& condition) {
  std::string out = expression_shape(condition.expressions.front());
  for (std::size_t i = 0; i < condition.operators.size(); ++i) {
    out += " " + condition.operators[i] + " " + expression_shape(condition.expressions[i + 1]);
  }
  return out;
}

std::string value_text(const ConfigValue& value) {
  if (const auto* word = std::get_if<ConfigBareword>(&value.node)) return word->text;
  if (const auto* number = std::get_if<ConfigNumber>(&value.node)) return number->text;
  if (const auto* string = std::get_if<QuotedString>(&value.node)) return string_text(*string);
  if (const auto* array = std::get_if<ConfigArray>(&value.node)) {
    std::string out = "[";
    for (std::size_t i = 0; i < array->items.size(); ++i) {
      if (i > 0) out += ", ";
      out += value_text(array->items[i]);
    }
    return out + "]";
  }
  if (const auto* hash = std::get_if<ConfigHash>(&value.node)) {
    std::string out = "{";
    for (std::size_t i = 0; i < hash->entries.size(); ++i) {
      // The first entry follows a space and later ones a comma, so two entries read { a => 1, b =>
      // 2 } and an empty hash reads {}.
      out += i > 0 ? ", " : " ";
      out += key_text(hash->entries[i].key) + " => " + value_text(hash->entries[i].value);
    }
    return out + (hash->entries.empty() ? "}" : " }");
  }
  const auto& plugin = std::get<PluginBlock>(value.node);
  std::string out = plugin.name + " {";
  for (const PluginAttribute& attribute : plugin.attributes) {
    out += " " + attribute.name + " => " + value_text(attribute.value);
  }
  return out + (plugin.attributes.empty() ? "}" : " }");
}

std::string tree_text(const PipelineConfig& config) {
  std::string out;
  for (const PipelineSection& section : config.sections) {
    if (section.body.empty()) {
      append_line(out, 0, std::string(section_kind_name(section.kind)) + " {}");
      continue;
    }
    append_line(out, 0, std::string(section_kind_name(section.kind)) + " {");
    append_body(out, section.body, 1);
    append_line(out, 0, "}");
  }
  return out;
}

}  // namespace wick
