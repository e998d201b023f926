/*
 * Reads selectors from two written forms into one Selector and writes them back. Short text is
 * split at its outer commas and each term is read by read_term; the object form is walked member
 * by member. Both build their expressions with make_selector_expression, except that the short
 * form's existence terms, which have no operands to check, use existence_expression. Reading stops
 * at the first error, and the half-filled Selector, local to the reader, is dropped.
 */
#include "core/selector.h"

#include <optional>

#include "core/enum_names.h"
#include "core/json.h"
#include "core/names.h"
#include "core/text.h"
#include "core/unicode.h"

namespace wick {
namespace {

// In the order of SelectorOperator's enumerators: an enumerator's number is the index of its name,
// and an index found here is cast back to the enumerator. A new operator must take the same place
// in both.
constexpr std::array<std::string_view, 8> kOperatorNames = {"In",   "NotIn",   "Exists", "DoesNotExist",
                                                            "Glob", "NotGlob", "Gt",     "Lt"};

// An optional '-' and one or more ASCII digits; leading zeros allowed.
bool is_integer_text(std::string_view text) {
  // Just one '-' is dropped, so "-" leaves nothing and is refused, as are "+4" and "4.5". The
  // number's size is not checked.
  if (!text.empty() && text.front() == '-') text.remove_prefix(1);
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Mostly a check of how many operands there are: an empty string counts as one, which lets the In
// made from "a=" pass. Only Gt and Lt look at the text itself.
Status check_operands(SelectorOperator op, std::string_view name, const std::vector<std::string>& values) {
  switch (op) {
    case SelectorOperator::In:
    case SelectorOperator::NotIn:
    case SelectorOperator::Glob:
    case SelectorOperator::NotGlob:
      if (values.empty()) return Error("operator " + std::string(name) + " needs at least one value");
      return {};
    case SelectorOperator::Exists:
    case SelectorOperator::DoesNotExist:
      if (!values.empty()) return Error("operator " + std::string(name) + " takes no values");
      return {};
    case SelectorOperator::Gt:
    case SelectorOperator::Lt:
      if (values.size() != 1 || !is_integer_text(values[0])) {
        return Error("operator " + std::string(name) + " needs exactly one integer value");
      }
      return {};
  }
  return {};
}

// Serves "gpu" and "!gpu". The key is still checked here, because this path does not go through
// make_selector_expression.
Result<SelectorExpression> existence_expression(std::string_view key, SelectorOperator op) {
  WICK_TRY(check_label_key(key));
  SelectorExpression expression;
  expression.key = std::string(key);
  expression.op = op;
  return expression;
}

// ---- short form ----

Result<std::vector<std::string>> split_terms(std::string_view text) {
  // Starts with one empty term so that back() is valid from the first byte. Empty terms are kept:
  // "a," gives "a" and "", and read_term refuses the second.
  std::vector<std::string> terms(1);
  int depth = 0;
  for (char c : text) {
    if (c == '(') {
      ++depth;
    } else if (c == ')') {
      // Checked before the count goes down, so ")(" is refused although its parentheses are equal
      // in number.
      if (depth == 0) return Error("unbalanced )");
      --depth;
    } else if (c == ',' && depth == 0) {
      terms.emplace_back();
      continue;
    }
    // Parentheses stay in the term, as read_value_set looks for them: "tier in (web,db),x=y" gives
    // "tier in (web,db)" and "x=y".
    terms.back().push_back(c);
  }
  if (depth > 0) return Error("unbalanced (");
  return terms;
}

Result<std::vector<std::string>> read_value_set(std::string_view text) {
  if (text.size() < 2 || text.front() != '(' || text.back() != ')') {
    return Error("expected (values) in " + std::string(text));
  }
  std::vector<std::string> values;
  std::string_view inner = text.substr(1, text.size() - 2);
  while (true) {
    std::size_t comma = inner.find(',');
    // With no comma left, substr up to npos takes the whole rest, so the last value goes the same
    // way as the others. In "(web,)" the rest after the comma is empty and is refused, as is the
    // inside of "()".
    std::string_view value = trim(inner.substr(0, comma));
    if (value.empty()) return Error("empty value in set");
    values.emplace_back(value);
    if (comma == std::string_view::npos) return values;
    inner.remove_prefix(comma + 1);
  }
}

// "key in (a,b)" and "key notin (a)": the text before the word must be a
// plain key, so that "a=b in (c)" stays an equality.
std::optional<Result<SelectorExpression>> read_set_term(std::string_view term, std::string_view word,
                                                        std::string_view operator_name) {
  std::size_t at = term.find(word);
  if (at == std::string_view::npos) return std::nullopt;
  std::string_view key = trim(term.substr(0, at));
  // nullopt means "not a set term", and read_term goes on to its other readings. For "a=b in (c)"
  // the text before the word is "a=b", whose '=' leads here.
  if (key.find_first_of("!(<=>~") != std::string_view::npos) return std::nullopt;
  // From here on the term counts as a set term, so a bad list is an error and no longer nullopt:
  // "tier in web" fails instead of being tried as something else.
  auto values = read_value_set(trim(term.substr(at + word.size())));
  if (!values) return Result<SelectorExpression>(std::move(values).error());
  return make_selector_expression(key, operator_name, std::move(*values));
}

// `name` has to be one of kOperatorNames, since make_selector_expression looks it up there.
struct TermOperator {
  std::string_view token;
  std::string_view name;
};

// The order matters: read_term takes the first token of this table that occurs anywhere in the
// term, so a token must come before those it contains. With "=" ahead of "!~=", "name!~=x" would
// be cut into the key "name!~" and the value "x".
constexpr std::array<TermOperator, 7> kTermOperators = {{
    {"!~=", "NotGlob"},
    {"~=", "Glob"},
    {"!=", "NotIn"},
    {"==", "In"},
    {"=", "In"},
    {">", "Gt"},
    {"<", "Lt"},
}};

// The token written between a key and its one operand, as the reader's
// table reads it.
std::string_view term_token(SelectorOperator op) {
  // Goes through the name because the table holds names. An operator without an entry, such as
  // Exists, gives an empty token.
  const std::string_view name = selector_operator_name(op);
  for (const TermOperator& t : kTermOperators) {
    if (t.name == name) return t.token;
  }
  return {};
}

Status read_term(std::string_view raw, Selector& selector) {
  std::string_view term = trim(raw);
  if (term.empty()) return Error("empty term");
  // Adds a finished expression or passes its error on. Equalities kept as labels do not come
  // through here.
  auto add = [&](Result<SelectorExpression> expression) -> Status {
    if (!expression) return std::move(expression).error();
    selector.matchExpressions.push_back(std::move(*expression));
    return {};
  };
  // A leading '!' decides the term before any token is searched for. "! gpu" is trimmed to "gpu";
  // "!" alone leaves an empty key, which the key check refuses.
  if (term.front() == '!') {
    return add(existence_expression(trim(term.substr(1)), SelectorOperator::DoesNotExist));
  }
  // Set terms are tried before the table, because their values may hold its tokens: "tier in
  // (a=b)" would otherwise be cut at the '='.
  if (auto set = read_set_term(term, " notin ", "NotIn")) return add(std::move(*set));
  if (auto set = read_set_term(term, " in ", "In")) return add(std::move(*set));
  for (const TermOperator& op : kTermOperators) {
    std::size_t at = term.find(op.token);
    if (at == std::string_view::npos) continue;
    std::string_view key = trim(term.substr(0, at));
    std::string_view value = trim(term.substr(at + op.token.size()));
    if (op.name == "In") {
      // matchLabels holds one value for a key, and emplace would silently keep the first. So in
      // "env=prod,env=dev" the first term becomes a label and the second an In expression with
      // "dev". An equality with an empty value, "a=", becomes an In expression too.
      if (!value.empty() && !selector.matchLabels.contains(std::string(key))) {
        WICK_TRY(check_label_key(key));
        selector.matchLabels.emplace(key, value);
        return {};
      }
    } else if (value.empty()) {
      return Error("term " + std::string(term) + " needs a value");
    }
    // The operand is passed as a list of one, so "x=(a,b)" has the single value "(a,b)" and is not
    // read as a set.
    return add(make_selector_expression(key, op.name, {std::string(value)}));
  }
  // Without any token the whole term is the key, so "a b" ends as an invalid label key.
  return add(existence_expression(term, SelectorOperator::Exists));
}

// ---- object form ----

Status read_match_labels(const Json& value, Selector& selector) {
  if (!value.is_object()) return Error("matchLabels must be a table");
  for (auto it = value.begin(); it != value.end(); ++it) {
    WICK_TRY(check_label_key(it.key()));
    if (!it.value().is_string()) return Error("matchLabels." + it.key() + " must be a string");
    // An empty value stays a label here, unlike "a=" in the short form.
    selector.matchLabels.emplace(it.key(), it.value().get<std::string>());
  }
  return {};
}

Result<std::vector<std::string>> read_values(const Json& value) {
  if (!value.is_array()) return Error("values must be an array");
  std::vector<std::string> values;
  for (const Json& element : value) {
    // Numbers are accepted and kept as text, 4 as "4" and -2 as "-2". The unsigned test comes
    // before the integer one, which is true for unsigned numbers as well; read as signed, the
    // largest of them would not keep their value. 4.5 and null are refused.
    if (element.is_string()) {
      values.push_back(element.get<std::string>());
    } else if (element.is_number_unsigned()) {
      values.push_back(std::to_string(element.get<Json::number_unsigned_t>()));
    } else if (element.is_number_integer()) {
      values.push_back(std::to_string(element.get<Json::number_integer_t>()));
    } else {
      return Error("values must be strings");
    }
  }
  return values;
}

Result<SelectorExpression> read_expression(const Json& value) {
  if (!value.is_object()) return Error("expression must be a table");
  // Unknown fields are refused before the known ones are read, so an expression with a stray field
  // and no key is reported for the field.
  for (auto it = value.begin(); it != value.end(); ++it) {
    if (it.key() != "key" && it.key() != "operator" && it.key() != "values") {
      return Error("unknown expression field " + it.key());
    }
  }
  const Json& key = member_or_null(value, "key");
  if (!key.is_string()) return Error("expression needs key");
  const Json& op = member_or_null(value, "operator");
  if (!op.is_string()) return Error("expression needs operator");
  // Stays empty when "values" is absent, and check_operands then decides: fine for Exists, an
  // error for In.
  std::vector<std::string> values;
  if (value.contains("values")) {
    WICK_ASSIGN(values, read_values(value["values"]));
  }
  return make_selector_expression(key.get_ref<const std::string&>(), op.get_ref<const std::string&>(),
                                  std::move(values));
}

Status read_match_expressions(const Json& value, Selector& selector) {
  if (!value.is_array()) return Error("matchExpressions must be an array");
  for (const Json& element : value) {
    WICK_ASSIGN(auto expression, read_expression(element));
    selector.matchExpressions.push_back(std::move(expression));
  }
  return {};
}

}  // namespace

std::string_view selector_operator_name(SelectorOperator op) { return kOperatorNames[static_cast<std::size_t>(op)]; }

Result<SelectorExpression> make_selector_expression(std::string_view key, std::string_view operator_name,
                                                    std::vector<std::string> values) {
  auto index = index_of_name(kOperatorNames, operator_name);
  if (!index) return Error("unknown operator " + std::string(operator_name));
  const auto op = static_cast<SelectorOperator>(*index);
  WICK_TRY(check_operands(op, operator_name, values));
  std::vector<CompiledGlob> globs;
  if (op == SelectorOperator::Glob || op == SelectorOperator::NotGlob) {
    for (const std::string& pattern : values) {
      auto glob = compile_glob(pattern);
      // Names the pattern that failed, as one expression can hold several.
      if (!glob) return Error("glob " + pattern + ": " + glob.error().to_string());
      globs.push_back(std::move(*glob));
    }
  }
  // Checked last, so that an operand or pattern at fault is reported before a bad key.
  WICK_TRY(check_label_key(key));
  return SelectorExpression{.key = std::string(key), .op = op, .values = std::move(values), .globs = std::move(globs)};
}

Result<Selector> parse_label_selector(std::string_view text) {
  WICK_ASSIGN(auto terms, split_terms(text));
  Selector selector;
  // Returned before the loop, because split_terms gives one blank term for blank text and
  // read_term would refuse it as an empty term.
  if (trim(text).empty()) return selector;
  for (const std::string& term : terms) WICK_TRY(read_term(term, selector));
  return selector;
}

Result<Selector> label_selector_from_table(const Json& value) {
  if (!value.is_object()) return Error("selector must be a table");
  Selector selector;
  for (auto it = value.begin(); it != value.end(); ++it) {
    if (it.key() == "matchLabels") {
      WICK_TRY(read_match_labels(it.value(), selector));
    } else if (it.key() == "matchExpressions") {
      WICK_TRY(read_match_expressions(it.value(), selector));
    } else {
      return Error("unknown selector field " + it.key());
    }
  }
  return selector;
}

Json label_selector_to_json(const Selector& selector) {
  // Made an object at once, so that an empty selector is written as {} and not as null.
  Json out = Json::object();
  if (!selector.matchLabels.empty()) {
    Json labels = Json::object();
    for (const auto& [key, value] : selector.matchLabels) labels[key] = value;
    out["matchLabels"] = std::move(labels);
  }
  if (!selector.matchExpressions.empty()) {
    Json expressions = Json::array();
    for (const SelectorExpression& e : selector.matchExpressions) {
      // The compiled globs are not written; reading the object form compiles them again from the
      // values.
      Json item = {{"key", e.key}, {"operator", selector_operator_name(e.op)}};
      if (!e.values.empty()) item["values"] = e.values;
      expressions.push_back(std::move(item));
    }
    out["matchExpressions"] = std::move(expressions);
  }
  return out;
}

std::string label_selector_short_form(const Selector& selector) {
  std::vector<std::string> terms;
  for (const auto& [key, label] : selector.matchLabels) terms.push_back(key + "=" + label);
  for (const SelectorExpression& e : selector.matchExpressions) {
    const std::string values = joined(e.values, ",");
    switch (e.op) {
      // Written as a set even for one value. The selector of "env=prod,env=dev" gives
      // "env=prod,env in (dev)"; written as "env=dev", the expression would read back as a label
      // wherever no label has that key.
      case SelectorOperator::In:
        terms.push_back(e.key + " in (" + values + ")");
        break;
      case SelectorOperator::NotIn:
        terms.push_back(e.key + " notin (" + values + ")");
        break;
      case SelectorOperator::Exists:
        terms.push_back(e.key);
        break;
      case SelectorOperator::DoesNotExist:
        terms.push_back("!" + e.key);
        break;
      case SelectorOperator::Glob:
      case SelectorOperator::NotGlob:
      case SelectorOperator::Gt:
      case SelectorOperator::Lt:
        // For Gt and Lt `values` is the one integer text: cpu, Gt and "4" give "cpu>4".
        terms.push_back(e.key + std::string(term_token(e.op)) + values);
        break;
    }
  }
  return joined(terms, ",");
}

}  // namespace wick
