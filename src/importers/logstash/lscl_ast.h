// The syntax tree of a Logstash pipeline configuration. Every list keeps
// source order; every text is an owned copy of the source exactly as written
// (no unescaping, no trimming). Positions are byte offsets into the parsed
// text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace wick {

enum class SectionKind : std::uint8_t { input = 0, filter = 1, output = 2 };

// "input", "filter" or "output".
std::string_view section_kind_name(SectionKind kind);

struct ConfigValue;
struct PluginAttribute;
struct HashEntry;

// A string value: the bytes between the quotes as written (an escaped quote
// stays a backslash and the quote) and the quote character, '"' or '\''.
struct QuotedString {
  std::string content;
  char quote = '"';
  bool operator==(const QuotedString&) const = default;
};

struct ConfigBareword {
  std::string text;
  bool operator==(const ConfigBareword&) const = default;
};

// The number's source text, sign and fraction included.
struct ConfigNumber {
  std::string text;
  bool operator==(const ConfigNumber&) const = default;
};

// A plugin in a section body, or a plugin value such as `codec => json {}`.
// A name written as a quoted string keeps its quotes.
struct PluginBlock {
  std::string name;
  std::vector<PluginAttribute> attributes;
  std::size_t position = 0;  // first byte of the name
  bool operator==(const PluginBlock&) const;
};

struct ConfigArray {
  std::vector<ConfigValue> items;
  bool operator==(const ConfigArray&) const;
};

struct ConfigHash {
  std::vector<HashEntry> entries;
  bool operator==(const ConfigHash&) const;
};

// Member-wise equality is exactly the value equality of codec settings: two
// plugin values are equal only when written at the same place.
struct ConfigValue {
  std::variant<PluginBlock, ConfigBareword, QuotedString, ConfigNumber, ConfigArray, ConfigHash> node;
  bool operator==(const ConfigValue&) const = default;
};

// A quoted attribute name is stored without its quotes. Repeated names stay
// separate attributes.
struct PluginAttribute {
  std::string name;
  ConfigValue value;
  std::size_t position = 0;  // first byte of the name
  bool operator==(const PluginAttribute&) const = default;
};

using HashKey = std::variant<ConfigNumber, ConfigBareword, QuotedString>;

struct HashEntry {
  HashKey key;
  ConfigValue value;
  bool operator==(const HashEntry&) const = default;
};

// Parsed conditions keep only what the pipeline checks read: the kinds of
// the nodes, and numbers with their positions. The import works from the
// condition's source text instead.
struct ConditionOperand {
  enum class Kind : std::uint8_t { string, number, selector, array, method_call, regexp };
  Kind kind = Kind::string;
  std::string number_text;        // Kind::number only
  std::size_t number_offset = 0;  // Kind::number only
};

struct ConditionExpression;

struct ParsedCondition {
  std::vector<ConditionExpression> expressions;  // never empty
  std::vector<std::string> operators;            // "and", "or", "xor", "nand"
  std::size_t offset = 0;                        // first byte of the condition
};

struct ConditionGroup {
  ParsedCondition condition;
};
struct NegatedConditionGroup {
  ParsedCondition condition;
};
struct NegatedSelector {};
// Both `x in y` and `x not in y`.
struct MembershipTest {
  ConditionOperand left;
  ConditionOperand right;
};
struct ComparisonTest {
  ConditionOperand left;
  ConditionOperand right;
};
struct RegexpMatchTest {
  ConditionOperand left;
};

struct ConditionExpression {
  std::variant<ConditionGroup, NegatedConditionGroup, NegatedSelector, MembershipTest, ComparisonTest, RegexpMatchTest,
               ConditionOperand>
      node;
};

struct PipelineStatement;

struct IfClause {
  std::string condition_text;  // exact source slice, without surrounding blanks
  std::size_t condition_offset = 0;
  std::vector<PipelineStatement> body;
};

struct ConditionalBranch {
  std::vector<IfClause> clauses;  // the if clause, then the else-if clauses
  std::optional<std::vector<PipelineStatement>> else_body;
};

struct PipelineStatement {
  std::variant<PluginBlock, ConditionalBranch> node;
};

struct PipelineSection {
  SectionKind kind = SectionKind::input;
  std::vector<PipelineStatement> body;
};

struct PipelineConfig {
  std::vector<PipelineSection> sections;
};

}  // namespace wick
