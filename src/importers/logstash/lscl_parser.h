// The parser of the Logstash pipeline configuration language: a
// parsing-expression grammar written as one operation per rule, reading the
// bytes of the text directly.
//
// Alternatives are ordered, repetitions are greedy and never give anything
// back, and a rule that fails leaves the position where it found it. A failed
// terminal records what it expected at its position; only the records at the
// furthest failing position are kept, and they make the syntax error when the
// whole text cannot be consumed.
//
// At most `kMaxConfigNesting` constructs (plugin blocks, arrays, hashes, if
// clauses, else bodies, parenthesised conditions, method calls) may be open
// at once, so that no input can exhaust the stack. Passing the bound stops the
// parse at once, outside the expected-text bookkeeping, so that every text
// within the bound parses exactly as it would without it.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "importers/logstash/lscl_ast.h"

namespace wick {

inline constexpr std::size_t kMaxConfigNesting = 100;

// A literal of the grammar and the text a failure to match it records: the
// literal in double quotes.
struct GrammarLiteral {
  std::string_view text;
  std::string_view expected;
};

class PipelineParser {
 public:
  explicit PipelineParser(std::string_view text) : text_(text) {}

  // The whole configuration (the top rule). No value when text is left over;
  // the syntax error is then made from `furthest_failure` and `expected`.
  std::optional<PipelineConfig> parse_configuration();

  std::string_view text() const { return text_; }
  std::size_t position() const { return position_; }
  std::size_t furthest_failure() const { return furthest_failure_; }
  // The expected texts recorded at `furthest_failure`, in byte order.
  const std::set<std::string_view>& expected() const { return expected_; }
  // The condition of every if and else-if clause that matched completely,
  // under the condition's start offset.
  const std::map<std::size_t, ParsedCondition>& conditions() const { return conditions_; }
  // Where the nesting bound was passed, when it was; the parse stopped there.
  std::optional<std::size_t> nesting_overflow() const { return nesting_overflow_; }

  // Records that `expected_text` (a static text) was expected at `at`.
  void mark_expected(std::size_t at, std::string_view expected_text);

  // The rules. Each returns its node, or no value with the position
  // unchanged. Blanks and the attribute list always succeed.
  void skip_blank_and_comments();
  bool match_literal(const GrammarLiteral& literal);
  struct Name {
    std::string text;  // a quoted name keeps its quotes here
    bool quoted = false;
  };
  std::optional<Name> parse_name();
  std::optional<std::string> parse_bareword();
  struct Number {
    std::string text;
    std::size_t offset = 0;
  };
  std::optional<Number> parse_number();
  std::optional<QuotedString> parse_string();
  bool parse_regexp();
  bool parse_selector();
  std::optional<ConfigValue> parse_value();
  std::optional<std::vector<ConfigValue>> parse_array();
  std::optional<std::vector<HashEntry>> parse_hash();
  std::optional<HashEntry> parse_hash_entry();
  std::optional<PluginAttribute> parse_attribute();
  std::vector<PluginAttribute> parse_attributes();
  std::optional<PluginBlock> parse_plugin();
  std::vector<PipelineStatement> parse_block_body();
  std::optional<ConditionalBranch> parse_branch();
  std::optional<IfClause> parse_if_block(bool else_if);
  std::optional<ParsedCondition> parse_condition();
  std::optional<ConditionExpression> parse_expression();
  std::optional<ConditionOperand> parse_rvalue();

 private:
  class NestingGuard;

  template <class Item, class ParseItem>
  std::optional<std::vector<Item>> parse_enclosed(const GrammarLiteral& open, const GrammarLiteral* separator,
                                                  const GrammarLiteral& close, ParseItem parse_item);
  std::optional<ParsedCondition> parse_parenthesised(std::size_t start);
  std::optional<PipelineSection> parse_section();
  bool parse_selector_element();
  bool parse_method_call();
  bool take_comment();
  void skip_whitespace();
  bool stopped() const { return nesting_overflow_.has_value(); }
  int peek(std::size_t offset = 0) const;

  std::string_view text_;
  std::size_t position_ = 0;
  std::size_t furthest_failure_ = 0;
  std::set<std::string_view> expected_;
  std::map<std::size_t, ParsedCondition> conditions_;
  std::size_t depth_ = 0;
  std::optional<std::size_t> nesting_overflow_;
};

}  // namespace wick
