// PromQL expressions: any text is parsed into a tree or refused with a
// positioned message "line:column: message", never an exception or a deep
// recursion; the quick check agrees with the parser; and an accepted
// expression keeps its tree inside parentheses. Whether a matcher's regular
// expression matches the empty text agrees with RE2 wherever RE2 compiles
// it.
#include <cctype>
#include <string>

#include <re2/re2.h>

#include "fuzz_check.h"
#include "promql/check_promql.h"
#include "promql/label_regex.h"
#include "promql/parser.h"
#include "promql/testing/tree_text.h"

namespace {

// "12:3: ..." with both numbers at least 1.
bool is_positioned(const std::string& message) {
  std::size_t i = 0;
  for (int part = 0; part < 2; ++part) {
    const std::size_t start = i;
    while (i < message.size() && std::isdigit(static_cast<unsigned char>(message[i]))) ++i;
    if (i == start || message[start] == '0' || i == message.size() || message[i] != ':') return false;
    ++i;
  }
  return i < message.size() && message[i] == ' ' && i + 1 < message.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = wick::fuzz::input_text(data, size);
  auto tree = wick::promql::parse_promql(text);
  const std::optional<std::string> checked = wick::check_promql(text);
  FUZZ_CHECK(checked.has_value() == !tree.ok());
  if (!tree) {
    FUZZ_CHECK(is_positioned(tree.error().to_string()));
    return 0;
  }
  for (const wick::promql::Node& node : tree->nodes) {
    for (const wick::promql::LabelMatcher& m : node.matchers) {
      if (m.op != wick::promql::MatchOp::Regex && m.op != wick::promql::MatchOp::NotRegex) continue;
      auto checked = wick::promql::check_label_regex(m.value);
      FUZZ_CHECK(checked.ok());
      RE2::Options options;
      options.set_log_errors(false);
      const RE2 re("^(?:" + m.value + ")$", options);
      if (re.ok()) FUZZ_CHECK(*checked == RE2::FullMatch("", re));
    }
  }
  // Line breaks around the text keep a trailing comment from swallowing the
  // closing parenthesis.
  auto wrapped = wick::promql::parse_promql("(\n" + std::string(text) + "\n)");
  if (!wrapped) {
    FUZZ_CHECK(wrapped.error().to_string().find("nested deeper than") != std::string::npos);
    return 0;
  }
  FUZZ_CHECK(wick::promql::tree_text(*wrapped) == "(" + wick::promql::tree_text(*tree) + ")");
  return 0;
}
