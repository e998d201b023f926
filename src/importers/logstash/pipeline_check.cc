/*
 * Turns one configuration text into a tree and then walks that tree for faults the grammar lets
 * through. Parsing comes first, and a syntax or nesting error ends the run before the walk begins.
 * The walk goes through sections and statements in source order, descends into branches, values
 * and conditions, and returns the first failure it meets. One context is shared by the whole walk,
 * so ids collide even between sections. Failures carry byte offsets until make_parse_error turns
 * them into a line and column.
 */
#include "importers/logstash/pipeline_check.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/unicode.h"
#include "importers/logstash/config_string.h"
#include "importers/logstash/lscl_parser.h"

namespace wick {

namespace {

using CheckResult = std::optional<PipelineConfigError>;

// What the whole check walk of one text shares.
struct PipelineCheckContext {
  std::string_view text;
  // Keyed by the byte offset that an IfClause holds as condition_offset, which is how the walk
  // gets from a clause to its parsed condition.
  const std::map<std::size_t, ParsedCondition>& conditions;
  // Filled as the walk proceeds and never cleared between sections or branches, so an id in the
  // else body collides with the same id in the if body.
  std::set<std::string> seen_ids;
  bool support_escapes = false;
};

bool is_continuation_byte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Checks a number's text after dropping its leading minus signs; the message still shows the text
// with its sign. 08 fails because 8 is not an octal digit, 0755 passes, and a lone 0 is too short
// for the octal test.
CheckResult check_number(std::string_view text, std::string_view number, std::size_t position) {
  // For a text of nothing but minus signs the search gives npos; std::min then makes the rest
  // empty instead of letting substr throw.
  std::string_view rest = number.substr(std::min(number.find_first_not_of('-'), number.size()));
  bool valid = true;
  if (std::size_t dot = rest.find('.'); dot != std::string_view::npos) {
    // A dot rules out the octal test, so -09.5 passes. Only a dot in last place, as in "1.", is
    // refused here.
    valid = dot + 1 != rest.size();
  } else if (rest.size() >= 2 && rest.front() == '0') {
    // A leading zero makes the number octal.
    valid = rest.find_first_not_of("01234567") == std::string_view::npos;
  }
  if (valid) return std::nullopt;
  return make_parse_error(text, position, "invalid number " + std::string(number));
}

// The result points into `attributes`, so that vector must outlive it and must not be resized
// meanwhile.
std::vector<const PluginAttribute*> collect_codec_blocks(const std::vector<PluginAttribute>& attributes) {
  std::vector<const PluginAttribute*> codecs;
  for (const PluginAttribute& attribute : attributes) {
    if (attribute.name == "codec") codecs.push_back(&attribute);
  }
  return codecs;
}

// How a hash key counts for duplicates: a quoted key keeps its quotes, so the
// bareword ab and the strings "ab" and 'ab' are three keys.
std::string hash_key_identity(const HashKey& key) {
  if (const auto* string = std::get_if<QuotedString>(&key)) {
    return string->quote + string->content + string->quote;
  }
  if (const auto* word = std::get_if<ConfigBareword>(&key)) return word->text;
  return std::get<ConfigNumber>(key).text;
}

CheckResult check_plugin_block(std::string_view text, const PluginBlock& plugin, std::optional<SectionKind> kind);

// Recurses through arrays and hashes with the same `position`, so a fault deep inside them is
// reported at the attribute that holds the outer value. A plugin block inside the value starts
// again with the positions of its own attributes. Kinds without a branch here pass.
CheckResult check_value(std::string_view text, const ConfigValue& value, std::size_t position) {
  if (const auto* plugin = std::get_if<PluginBlock>(&value.node)) {
    // Without a section kind the codec comparison is skipped for plugin values.
    return check_plugin_block(text, *plugin, std::nullopt);
  }
  if (const auto* number = std::get_if<ConfigNumber>(&value.node)) {
    return check_number(text, number->text, position);
  }
  if (const auto* array = std::get_if<ConfigArray>(&value.node)) {
    for (const ConfigValue& item : array->items) {
      if (CheckResult error = check_value(text, item, position)) return error;
    }
  }
  if (const auto* hash = std::get_if<ConfigHash>(&value.node)) {
    std::set<std::string> keys;
    for (const HashEntry& entry : hash->entries) {
      std::string identity = hash_key_identity(entry.key);
      // For each entry the order is duplicate key, key number, value. In { k1 => 08 k1 => 1 } the
      // bad 08 is therefore reported, because the first entry is finished before the second k1 is
      // seen.
      if (keys.contains(identity)) {
        return make_parse_error(text, position, "Duplicate keys found in your configuration: [" + identity + "]");
      }
      keys.insert(std::move(identity));
      if (const auto* number = std::get_if<ConfigNumber>(&entry.key)) {
        if (CheckResult error = check_number(text, number->text, position)) return error;
      }
      if (CheckResult error = check_value(text, entry.value, position)) return error;
    }
  }
  return std::nullopt;
}

// Checks the name, then the codecs, then the attribute values in source order; the order decides
// which of several faults is reported. check_value calls back into this for plugin values, with no
// kind.
CheckResult check_plugin_block(std::string_view text, const PluginBlock& plugin, std::optional<SectionKind> kind) {
  // A quoted plugin name keeps its quotes in `name`, so the first character is enough to tell.
  if (plugin.name.starts_with('"') || plugin.name.starts_with('\'')) {
    return make_parse_error(text, plugin.position, "Couldn't find any plugin named " + plugin.name);
  }
  // Plugins of the filter section, and plugin values, may repeat their codec.
  if (kind == SectionKind::input || kind == SectionKind::output) {
    std::vector<const PluginAttribute*> codecs = collect_codec_blocks(plugin.attributes);
    bool differ = std::any_of(codecs.begin(), codecs.end(),
                              [&](const PluginAttribute* codec) { return !(codec->value == codecs.front()->value); });
    if (differ) {
      return make_parse_error(
          text, codecs[1]->position,
          "Multiple codec blocks found for the " + std::string(section_kind_name(*kind)) + " plugin " + plugin.name);
    }
  }
  for (const PluginAttribute& attribute : plugin.attributes) {
    if (CheckResult error = check_value(text, attribute.value, attribute.position)) return error;
  }
  return std::nullopt;
}

// The plugin's id for the duplicate check: the value of its one "id"
// attribute, when that is a bareword, number or string. None when there is no
// such attribute, or more than one.
std::optional<std::string> plugin_id(const PluginBlock& plugin, bool support_escapes) {
  const PluginAttribute* id = nullptr;
  for (const PluginAttribute& attribute : plugin.attributes) {
    if (attribute.name != "id") continue;
    // A second "id" makes the plugin take no part at all, rather than letting the first or last
    // one win.
    if (id) return std::nullopt;
    id = &attribute;
  }
  if (!id) return std::nullopt;
  if (const auto* word = std::get_if<ConfigBareword>(&id->value.node)) return word->text;
  // Ids compare as text: 5 and "5" are the same id, while 5 and 05 are not.
  if (const auto* number = std::get_if<ConfigNumber>(&id->value.node)) return number->text;
  if (const auto* string = std::get_if<QuotedString>(&id->value.node)) {
    // The quotes are dropped here, unlike in hash_key_identity, so "abc" collides with the
    // bareword abc.
    return unescape_config_string(string->content, support_escapes);
  }
  return std::nullopt;
}

CheckResult check_condition(std::string_view text, const ParsedCondition& condition) {
  // A single xor or nand is fine. With two or more operators at this level, one xor or nand is
  // enough to fail, even if the others are the same operator. A parenthesised group keeps its
  // operators in its own condition, so `[a] xor ([b] and [c])` passes.
  if (condition.operators.size() >= 2) {
    auto mixed = std::find_if(condition.operators.begin(), condition.operators.end(),
                              [](const std::string& op) { return op == "xor" || op == "nand"; });
    if (mixed != condition.operators.end()) {
      return make_parse_error(text, condition.offset,
                              "Unexpected operator " + *mixed +
                                  ": xor and nand cannot be combined with another boolean "
                                  "operator without parentheses");
    }
  }
  auto check_operand = [&](const ConditionOperand& operand) -> CheckResult {
    if (operand.kind != ConditionOperand::Kind::number) return std::nullopt;
    return check_number(text, operand.number_text, operand.number_offset);
  };
  for (const ConditionExpression& expression : condition.expressions) {
    CheckResult error;
    if (const auto* group = std::get_if<ConditionGroup>(&expression.node)) {
      // The group is judged alone, and its operator errors are placed at its own offset, not at
      // the outer condition's.
      error = check_condition(text, group->condition);
    } else if (const auto* negated = std::get_if<NegatedConditionGroup>(&expression.node)) {
      error = check_condition(text, negated->condition);
    } else if (const auto* membership = std::get_if<MembershipTest>(&expression.node)) {
      error = check_operand(membership->left);
      if (!error) error = check_operand(membership->right);
    } else if (const auto* comparison = std::get_if<ComparisonTest>(&expression.node)) {
      error = check_operand(comparison->left);
      if (!error) error = check_operand(comparison->right);
    } else if (const auto* match = std::get_if<RegexpMatchTest>(&expression.node)) {
      // Stays empty for the left operands a match accepts, which then go on to the number check.
      std::string_view what;
      switch (match->left.kind) {
        case ConditionOperand::Kind::array:
          what = "an array";
          break;
        case ConditionOperand::Kind::method_call:
          what = "a method call";
          break;
        case ConditionOperand::Kind::regexp:
          what = "a regexp";
          break;
        default:
          break;
      }
      if (!what.empty()) {
        // Placed at the start of the whole condition, not at the offending operand.
        return make_parse_error(text, condition.offset, "Expected a selector, not " + std::string(what));
      }
      error = check_operand(match->left);
    } else if (const auto* operand = std::get_if<ConditionOperand>(&expression.node)) {
      error = check_operand(*operand);
    }
    if (error) return error;
  }
  return std::nullopt;
}

// Visits statements in order and recurses into branch bodies with the same section kind, so
// plugins inside an `if` get the same codec rule as those directly in the section.
CheckResult check_pipeline_tree(PipelineCheckContext& context, const std::vector<PipelineStatement>& statements,
                                SectionKind kind) {
  for (const PipelineStatement& statement : statements) {
    if (const auto* plugin = std::get_if<PluginBlock>(&statement.node)) {
      if (CheckResult error = check_plugin_block(context.text, *plugin, kind)) return error;
      // Read only after the plugin has passed its own checks, so a bad value is reported ahead of
      // a duplicate id.
      std::optional<std::string> id = plugin_id(*plugin, context.support_escapes);
      if (!id) continue;
      if (context.seen_ids.contains(*id)) {
        return make_parse_error(context.text, plugin->position, "Config has duplicate Ids: " + *id);
      }
      context.seen_ids.insert(std::move(*id));
      continue;
    }
    const auto& branch = std::get<ConditionalBranch>(statement.node);
    for (const IfClause& clause : branch.clauses) {
      // A clause's condition is checked before its body, and its body before the next clause. If
      // the offset has no entry, only the body is checked.
      auto condition = context.conditions.find(clause.condition_offset);
      if (condition != context.conditions.end()) {
        if (CheckResult error = check_condition(context.text, condition->second)) return error;
      }
      if (CheckResult error = check_pipeline_tree(context, clause.body, kind)) return error;
    }
    if (branch.else_body) {
      if (CheckResult error = check_pipeline_tree(context, *branch.else_body, kind)) return error;
    }
  }
  return std::nullopt;
}

}  // namespace

std::string PipelineConfigError::message() const { return format_line_column(*this); }

std::string format_line_column(const PipelineConfigError& error) {
  return error.text() + " at line " + std::to_string(error.line()) + ", column " + std::to_string(error.column());
}

PipelineConfigError make_parse_error(std::string_view text, std::size_t position, std::string message) {
  // A position past the end becomes text.size(), where the loop below stops at once instead of
  // reading beyond the text.
  std::size_t p = std::min(position, text.size());
  while (p > 0 && p < text.size() && is_continuation_byte(text[p])) --p;
  std::string_view before = text.substr(0, p);
  std::size_t line_feeds = static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
  std::size_t line_start = before.rfind('\n');
  line_start = line_start == std::string_view::npos ? 0 : line_start + 1;
  std::size_t columns = char_count(before.substr(line_start));
  return PipelineConfigError(std::move(message), static_cast<std::uint32_t>(line_feeds + 1),
                             static_cast<std::uint32_t>(columns + 1));
}

PipelineConfigError format_expected_set(const PipelineParser& parser) {
  std::string list;
  for (std::string_view expected : parser.expected()) {
    if (!list.empty()) list += ", ";
    list += expected;
  }
  return make_parse_error(parser.text(), parser.furthest_failure(), "Expected one of " + list);
}

Result<PipelineConfig> parse_pipeline_config(std::string_view text, bool support_escapes) {
  PipelineParser parser(text);
  std::optional<PipelineConfig> config = parser.parse_configuration();
  // Must be tested before the missing config, or a text that nests too deeply could be reported as
  // an expected-token error.
  if (std::optional<std::size_t> overflow = parser.nesting_overflow()) {
    return Error(
        make_parse_error(text, *overflow, "Config nests deeper than " + std::to_string(kMaxConfigNesting) + " levels"));
  }
  if (!config) return Error(format_expected_set(parser));
  // The context only refers to the text and the conditions, so both must stay alive until the walk
  // ends.
  PipelineCheckContext context{text, parser.conditions(), {}, support_escapes};
  for (const PipelineSection& section : config->sections) {
    if (CheckResult error = check_pipeline_tree(context, section.body, section.kind)) {
      return Error(std::move(*error));
    }
  }
  return std::move(*config);
}

}  // namespace wick
