// Label selectors: conditions on the labels of hosts and other objects.
// Two written forms: the short form users type ("env=prod,tier in (web,db)")
// and the object form that spec documents and request bodies hold
// ({"matchExpressions": [...], "matchLabels": {...}}). Nothing here
// evaluates a selector against labels.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"
#include "core/glob.h"
#include "core/json.h"

namespace wick {

enum class SelectorOperator : std::uint8_t { In, NotIn, Exists, DoesNotExist, Glob, NotGlob, Gt, Lt };

// The operator's name, written as the enumerator is.
std::string_view selector_operator_name(SelectorOperator op);

struct SelectorExpression {
  std::string key;
  SelectorOperator op = SelectorOperator::Exists;
  // The operands as written: values of In and NotIn, patterns of Glob and
  // NotGlob, the one integer text of Gt and Lt, nothing for the others.
  std::vector<std::string> values;
  // Glob and NotGlob: `values` compiled, in the same order.
  std::vector<CompiledGlob> globs;

  bool operator==(const SelectorExpression&) const = default;
};

struct Selector {
  std::map<std::string, std::string> matchLabels;  // label key to value, in key order
  std::vector<SelectorExpression> matchExpressions;

  bool empty() const { return matchLabels.empty() && matchExpressions.empty(); }
  bool operator==(const Selector&) const = default;
};

// The short form: comma-separated terms (commas inside parentheses do not
// separate); empty or blank text is the empty selector.
Result<Selector> parse_label_selector(std::string_view text);

// The object form read from a JSON value.
Result<Selector> label_selector_from_table(const Json& value);

// Checks the operator name, its operands and the key, in that order, and
// builds the expression (compiling glob patterns).
Result<SelectorExpression> make_selector_expression(std::string_view key, std::string_view operator_name,
                                                    std::vector<std::string> values);

// The object form; members only when not empty, so the empty selector is {}.
Json label_selector_to_json(const Selector& selector);

// The short form, as --selector takes it: the labels, then the expressions
// in their order; the empty selector is "".
std::string label_selector_short_form(const Selector& selector);

// How a selector field of a spec record is written: its object form.
inline Json serialize_selector_json(const Selector& selector) { return label_selector_to_json(selector); }

}  // namespace wick
