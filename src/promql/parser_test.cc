/*
 * Drives parse_promql with tables of expressions and checks what comes back: the tree, flattened
 * to one line by tree_text, or the exact error text with its position. The first two tests pin the
 * grammar and the messages. The next two separate nesting, which is bounded by kMaxNesting, from
 * long flat chains, which are not. The last feeds cut and altered text and asks only that the
 * parser survives it. The tests share no state.
 */
#include "promql/parser.h"

#include <string>

#include <gtest/gtest.h>

#include "promql/testing/tree_text.h"

namespace wick::promql {
namespace {

// Gives the comparable text of a parse. A refusal comes back as "error: " plus its message, so a
// case that unexpectedly fails shows the parser's reason in the mismatch.
std::string shape(std::string_view text) {
  auto tree = parse_promql(text);
  if (!tree) return "error: " + tree.error().to_string();
  return tree_text(*tree);
}

// The expected trees follow tree_text's notation and so depend on its formatting too: operators
// come first, durations are in milliseconds, and an operator keeps its spelling from the source,
// as in "(Or (AND a b) c)". A change to tree_text can fail these rows although the parser is the
// same.
TEST(ParsePromql, BuildsTheTreeOfEachForm) {
  struct Case {
    const char* name;
    const char* text;
    const char* tree;
  };
  // Some results worked through: "-a ^ -b ^ c" puts the left sign outside the whole power, while
  // the sign after ^ opens a new operand, giving -(a ^ (-(b ^ c))). "0755" is 7*64 + 5*8 + 5 =
  // 493. A year counts 365 days and a week 7, so "1y2w3d4h5m6s7ms" is 33019506 seconds and 7 ms.
  // Modifiers written after a range, as in "x[5m] @ end() offset 1m", are stored on the selector
  // inside it, so they print before the bracket.
  const Case cases[] = {
      {"precedence of * over +", "a + b * c", "(+ a (* b c))"},
      {"left to right at one level", "a - b - c", "(- (- a b) c)"},
      {"^ binds right to left", "a ^ b ^ c", "(^ a (^ b c))"},
      {"sign below ^", "-a ^ -b ^ c", "(- (^ a (- (^ b c))))"},
      {"^ with vector matching", "a ^ on(x) group_left(y) b", "(^ on(x) group_left(y) a b)"},
      {"^ with matching, right to left under a sign", "-a ^ ignoring(x) -b ^ on() c",
       "(- (^ ignoring(x) a (- (^ on() b c))))"},
      {"comment ended by a lone CR", "sum(x #c\r) by (a #d\r)", "sum(x) by(a)"},
      {"sign above *", "-a * b", "(* (- a) b)"},
      {"or below and below comparison", "a or b and c > d", "(or a (and b (> c d)))"},
      {"unless with and above or, left to right", "a or b unless c and d", "(or a (and (unless b c) d))"},
      {"atan2 with the products", "a + b atan2 c", "(+ a (atan2 b c))"},
      {"keywords are matched without regard to case", "a AND b Or c", "(Or (AND a b) c)"},
      {"matchers with keyword names", "x{offset=\"1\", bool!=\"2\", on=~\"3\", by!~\"4\",}",
       "x{offset=\"1\",bool!=\"2\",on=~\"3\",by!~\"4\"}"},
      {"keywords in on and by", "sum by (offset, bool) (x) * on (offset) group_left (bool) y",
       "(* on(offset) group_left(bool) sum(x) by(offset,bool) y)"},
      {"empty group_left", "a * on (host) group_left () b", "(* on(host) group_left() a b)"},
      {"group_left without list", "a / ignoring(x) group_left b", "(/ ignoring(x) group_left() a b)"},
      {"bool before the matching", "a == bool on(x) b", "(== bool on(x) a b)"},
      {"subquery of a call", "max_over_time(timestamp(x)[5m:])", "max_over_time(timestamp(x)[300000ms:])"},
      {"subquery with step and modifiers", "x[5m:1m] offset 1m @ 10", "x[300000ms:60000ms] offset 60000ms @10"},
      {"modifiers in either order", "x @ start() offset -1h", "x offset -3600000ms @start"},
      {"modifiers of a range go to its selector", "x[5m] @ end() offset 1m", "x offset 60000ms @end[300000ms]"},
      {"topk with grouping first", "topk by (a) (1, x)", "topk(1,x) by(a)"},
      {"grouping after the arguments", "sum(x) without (a,)", "sum(x) without(a)"},
      {"compound duration", "x[1h30m]", "x[5400000ms]"},
      {"every unit", "x[1y2w3d4h5m6s7ms]", "x[33019506007ms]"},
      {"keywords as metric names", "sum + offset * and", "(+ sum (* offset and))"},
      {"aggregator as metric with a range", "rate(sum[5m])", "rate(sum[300000ms])"},
      {"selector by matchers only", "{__name__=~\"up|down\"}", "{__name__=~\"up|down\"}"},
      {"metric identifier with colons", "job:rate5m:sum", "job:rate5m:sum"},
      {"number forms", "0x1F + .5 + 5. + 1e3 + Inf", "(+ (+ (+ (+ 31 0.5) 5) 1000) inf)"},
      {"octal integers", "0755", "493"},
      {"string escapes", R"(label_replace(x, "a", "\x41\101\u00e9\n", 'b\'', `c\`))",
       "label_replace(x,\"a\",\"AAé\n\",\"b'\",\"c\\\")"},
      {"comments and line breaks", "sum( # total\n  rate(x[5m])\n)", "sum(rate(x[300000ms]))"},
      {"function name with space before (", "rate (x[5m])", "rate(x[300000ms])"},
      {"optional argument left out", "day_of_week()", "day_of_week()"},
      {"variadic arguments", "label_join(x, \"d\", \",\", \"a\", \"b\", \"c\")",
       "label_join(x,\"d\",\",\",\"a\",\"b\",\"c\")"},
      {"string as the whole expression", "'text'", "\"text\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shape(c.text), c.tree) << c.name;
  }
}

// Each text must be refused with exactly the message beside it, so rewording a message or moving
// its position in the parser means changing rows here.
TEST(ParsePromql, RefusesWithOneMessage) {
  struct Case {
    const char* text;
    // Starts with "line:column: ". An error at the end of input stands one past the last
    // character: "# nothing" has 9 characters, so its column is 10.
    const char* message;
  };
  // Points that are easy to break: 293 years are about 9.24e18 ns, above the int64 limit of about
  // 9.22e18, hence "out of range". "a)|(b" must be refused although wrapping it as ^(?:a)|(b)$
  // would balance its parentheses. In "up #\r}" the lone CR ends the comment but not the line, so
  // the brace is at 1:6, not 2:1. In "x offset -0s" the position is that of the duration, past the
  // sign. In the last row the two-byte "é" counts as one column, so the bad byte is at 1:12.
  const Case cases[] = {
      {"", "1:1: no expression found in input"},
      {"# nothing", "1:10: no expression found in input"},
      {"x y", "1:3: unexpected identifier \"y\""},
      {"(x", "1:1: unclosed left parenthesis"},
      {"x)", "1:2: unexpected right parenthesis ')'"},
      {"}", "1:1: unexpected character: '}'"},
      {"x{a:b=\"c\"}", "1:4: unexpected character inside braces: ':'"},
      {"x{a=1}", "1:5: unexpected character inside braces: '1'"},
      {"x{,}", "1:3: unexpected \",\" in label matching, expected label name or \"}\""},
      {"x{a}", "1:4: unexpected \"}\" in label matching, expected label matching operator"},
      {"{}", "1:1: vector selector must contain at least one non-empty matcher"},
      {"{a=~\".*\"}", "1:1: vector selector must contain at least one non-empty matcher"},
      {"{a!~\".+\"}", "1:1: vector selector must contain at least one non-empty matcher"},
      {"x{__name__=\"y\"}", "1:1: metric name must not be set twice: \"x\" and \"y\""},
      {"x{a=~\"(\"}", "1:1: invalid regular expression \"(\": missing ): ^(?:()$"},
      {"x{a=~\"\\\\C\"}", "1:1: invalid regular expression \"\\C\": invalid escape sequence \\C"},
      {"\"a\\qb\"", "1:3: unknown escape sequence 'q'"},
      {"\"a\\'b\"", "1:3: unknown escape sequence '''"},
      {"\"\\400\"", "1:2: escape sequence is an invalid Unicode code point"},
      {"\"\\uD800\"", "1:2: escape sequence is an invalid Unicode code point"},
      {"\"\\xZZ\"", "1:2: illegal character 'Z' in escape sequence"},
      {"\"open", "1:1: unterminated quoted string"},
      {"\"a\nb\"", "1:1: unterminated quoted string"},
      {"`open", "1:1: unterminated raw string"},
      {"1_000", "1:1: bad number or duration syntax: \"1_\""},
      {"1e", "1:1: invalid number \"1e\""},
      {"0x", "1:1: invalid number \"0x\""},
      {"0x8000000000000000", "1:1: invalid number \"0x8000000000000000\""},
      {"1e400", "1:1: invalid number \"1e400\""},
      {"x[5]", "1:3: unexpected number \"5\" in range, expected duration"},
      {"rate(x[#c\n5m])", "1:8: unexpected comment in range, expected duration"},
      {"x[ \t#c\n5m:]", "1:5: unexpected comment in range, expected duration"},
      {"up #\r}\n+ 1", "1:6: unexpected character: '}'"},
      {"1 ^ on(x) 2", "1:3: vector matching only allowed between instant vectors"},
      {"a ^ bool b", "1:3: bool modifier can only be used on comparison operators"},
      {"x{a=~\"a)|(b\"}", "1:1: invalid regular expression \"a)|(b\": unexpected ): a)|(b"},
      {"x{a=~\"(?P<\u00e9>x)\"}",
       "1:1: invalid regular expression \"(?P<\u00e9>x)\": invalid named capture group: (?P<\u00e9>"},
      {"x{a=~\"\\\\p{Toto}\"}",
       "1:1: invalid regular expression \"\\p{Toto}\": invalid character class range: \\p{Toto}"},
      {"x[30m1h]", "1:3: not a valid duration: \"30m1h\""},
      {"x[5m5m]", "1:3: not a valid duration: \"5m5m\""},
      {"x[5M]", "1:3: bad number or duration syntax: \"5M\""},
      {"x[0s]", "1:3: duration must be greater than 0"},
      {"x[5m:0s]", "1:6: duration must be greater than 0"},
      {"x offset -0s", "1:11: duration must be greater than 0"},
      {"x[293y]", "1:3: duration out of range: \"293y\""},
      {"x[9223372036854775808ms]", "1:3: duration out of range: \"9223372036854775808ms\""},
      {"x[5m:1m:]", "1:8: unexpected \":\" in subquery, expected \"]\""},
      {"(x)[5m]", "1:4: ranges only allowed for vector selectors"},
      {"rate(x[5m])[5m]", "1:12: ranges only allowed for vector selectors"},
      {"x offset 5m [5m]", "1:13: no offset modifiers allowed before range"},
      {"x @ 1 [5m]", "1:7: no @ modifiers allowed before range"},
      {"x[5m][5m:]", "1:6: subquery is only allowed on an instant vector, got range vector"},
      {"1[5m:]", "1:2: subquery is only allowed on an instant vector, got scalar"},
      {"x offset 5m offset 1m", "1:13: offset may not be set more than once"},
      {"x @ 1 @ 2", "1:7: @ may not be set more than once"},
      {"sum(x) offset 5m",
       "1:8: offset modifier must follow an instant vector selector, a range vector selector or a subquery"},
      {"(x) @ 1", "1:5: @ modifier must follow an instant vector selector, a range vector selector or a subquery"},
      {"x @ Inf", "1:3: timestamp out of bounds for @ modifier"},
      {"x @ 9223372036854775808", "1:3: timestamp out of bounds for @ modifier"},
      {"x @ start", "1:10: unexpected end of input in @, expected \"(\""},
      {"x @ \"1\"", "1:5: unexpected string \"1\" in @, expected timestamp"},
      {"-x[5m]",
       "1:1: unary expression only allowed on expressions of type scalar or instant vector, got range vector"},
      {"1 > 1", "1:3: comparisons between scalars must use the bool modifier"},
      {"x + bool y", "1:3: bool modifier can only be used on comparison operators"},
      {"x and 1", "1:3: set operator \"and\" not allowed in binary scalar expression"},
      {"x[5m] + 1", "1:7: binary expression must contain only scalar and instant vector types"},
      {"x + on(a) 1", "1:3: vector matching only allowed between instant vectors"},
      {"x and on(a) group_left y", "1:3: no grouping allowed for \"and\" operation"},
      {"x + on(a) group_left(a) y", "1:3: label \"a\" must not occur in on() and in the group modifier at once"},
      {"x == on(a) bool y", "1:12: unexpected keyword \"bool\""},
      {"x + group_left y", "1:5: unexpected keyword \"group_left\""},
      {"bool", "1:1: unexpected keyword \"bool\""},
      {"sum by (without) (x)", "1:9: unexpected keyword \"without\" in grouping, expected label"},
      {"sum by (a:b) (x)", "1:9: unexpected metric identifier \"a:b\" in grouping, expected label"},
      {"sum by (inf) (x)", "1:9: unexpected number \"inf\" in grouping, expected label"},
      {"sum by (a) x", "1:12: unexpected identifier \"x\" in aggregation, expected \"(\""},
      {"sum by (a) (x) by (b)", "1:16: unexpected keyword \"by\""},
      {"sum()", "1:1: no arguments for aggregate expression provided"},
      {"sum(1, x)", "1:1: wrong number of arguments for aggregate expression provided, expected 1, got 2"},
      {"topk(x)", "1:1: wrong number of arguments for aggregate expression provided, expected 2, got 1"},
      {"topk(\"a\", x)", "1:6: expected type scalar in aggregation parameter, got string"},
      {"count_values(1, x)", "1:14: expected type string in aggregation parameter, got scalar"},
      {"sum(x[5m])", "1:5: expected type instant vector in aggregation expression, got range vector"},
      {"foo(x)", "1:1: unknown function with name \"foo\""},
      {"RATE(x[5m])", "1:1: unknown function with name \"RATE\""},
      {"x:y(1)", "1:4: unexpected \"(\""},
      {"rate(x)", "1:6: expected type range vector in call to function \"rate\", got instant vector"},
      {"rate(x[5m],)", "1:11: trailing commas not allowed in function call args"},
      {"time(1)", "1:1: expected 0 argument(s) in call to \"time\", got 1"},
      {"round(x, 5, 6)", "1:1: expected at most 2 argument(s) in call to \"round\", got 3"},
      {"label_join(x, \"a\")", "1:1: expected at least 3 argument(s) in call to \"label_join\", got 2"},
      {"label_join(x, \"a\", \"b\", 1)", "1:25: expected type string in call to function \"label_join\", got scalar"},
      {"sum(\n  rate(x)\n)", "2:8: expected type range vector in call to function \"rate\", got instant vector"},
      {"\"é\" + x{a=\"\xff\"}", "1:12: the expression is not valid UTF-8"},
  };
  for (const auto& c : cases) {
    auto tree = parse_promql(c.text);
    // ASSERT leaves the test at the first text that parses, because the next line reads error(),
    // which has meaning for a refusal alone.
    ASSERT_FALSE(tree.ok()) << c.text;
    EXPECT_EQ(tree.error().to_string(), c.message) << c.text;
  }
}

// Fixes the exact edge of the bound. The innermost x takes a level of its own, so kMaxNesting - 1
// wrappers pass and kMaxNesting are refused: with a bound of 3, "((x))" would parse and "(((x)))"
// would not.
TEST(ParsePromql, BoundsNesting) {
  // Wraps x in the given number of open and close pieces: two levels of "max_over_time(" and
  // "[5m:])" give "max_over_time(max_over_time(x[5m:])[5m:])".
  auto nested = [](int levels, const std::string& open, const std::string& close) {
    std::string text;
    for (int i = 0; i < levels; ++i) text += open;
    text += "x";
    for (int i = 0; i < levels; ++i) text += close;
    return text;
  };
  const std::string limit = std::to_string(kMaxNesting);
  struct Case {
    const char* name;
    std::string open;
    std::string close;
  };
  const Case cases[] = {
      {"parentheses", "(", ")"},
      {"calls", "abs(", ")"},
      {"aggregations", "sum(", ")"},
      {"subqueries", "max_over_time(", "[5m:])"},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(parse_promql(nested(kMaxNesting - 1, c.open, c.close)).ok()) << c.name;
    auto deep = parse_promql(nested(kMaxNesting, c.open, c.close));
    ASSERT_FALSE(deep.ok()) << c.name;
    // Searches for the phrase without the position, since the column depends on the length of the
    // opening piece.
    EXPECT_NE(deep.error().to_string().find("nested deeper than " + limit + " levels"), std::string::npos)
        << deep.error().to_string();
  }
  // A long run of "(" alone ends at the bound, not at the end of the stack.
  auto run = parse_promql(std::string(200'000, '('));
  ASSERT_FALSE(run.ok());
  // The first kMaxNesting parentheses are taken; the expression that would start after them is one
  // level too deep, so the column is kMaxNesting + 1.
  EXPECT_EQ(run.error().to_string(),
            "1:" + std::to_string(kMaxNesting + 1) + ": expression nested deeper than " + limit + " levels");
}

TEST(ParsePromql, LongChainsNeedNoNesting) {
  // Operators and signs at one level are built in loops: a chain far longer
  // than the nesting bound parses.
  struct Case {
    const char* name;
    std::string unit;
    std::string tail;
  };
  // The powers are the telling case: ^ binds to the right, where a recursive rule would be the
  // natural form and would go one level deeper per operator. Signs are similar, being prefixes
  // stacked before a single x.
  const Case cases[] = {
      {"sums", "x + ", "x"},
      {"powers", "x ^ ", "x"},
      {"signs", "-", "x"},
      {"set operators", "x and ", "x"},
  };
  for (const auto& c : cases) {
    std::string text;
    for (int i = 0; i < 20'000; ++i) text += c.unit;
    text += c.tail;
    // Checks acceptance alone; printing the tree with tree_text would recurse once for each link
    // of the chain.
    EXPECT_TRUE(parse_promql(text).ok()) << c.name;
  }
}

// The results are thrown away: a text may parse or be refused, and the test fails only when the
// parser crashes, hangs or throws.
TEST(ParsePromql, TruncatedAndMutatedTextNeverCrashes) {
  const std::string samples[] = {
      "(sum by (host, use) (rate(errors_total{job=~\"a|b\", env!=\"x\"}[5m] offset 1m @ 100)) > on (host) "
      "group_left () max by (host) (max_over_time(glimmerwick_use_max{template=\"t\"}[5m])))",
      "topk by (a) (1, max_over_time(timestamp(x)[5m:1m]))\nunless on (host) max_over_time(up{job=\"x\"}[5m])",
      "label_replace(x, \"a\\u00e9\", `b`, 'c\\'', \"(.*)\") == bool -2 ^ 0x1F",
  };
  // Brackets, operators, quotes, a comment sign, a line break and pieces of words and durations.
  // "é" adds two UTF-8 bytes that are written one at a time, and 0xff occurs in no valid UTF-8, so
  // broken encoding is tried as well.
  const std::string bytes = "()[]{}:,@+-*/%^=!~<>\"'`\\#\n x5mé\xff";
  for (const auto& sample : samples) {
    // cut runs up to and including the sample's size, so both the empty text and the unshortened
    // sample are parsed.
    for (std::size_t cut = 0; cut <= sample.size(); ++cut) {
      (void)parse_promql(sample.substr(0, cut));
      std::string mutated = sample;
      // Both indices wrap: cut == sample.size() comes back to position 0, and the byte list starts
      // over when used up. For the first sample, cut 3 writes "]" over the "m", giving "(su] by
      // ...".
      mutated[cut % sample.size()] = bytes[cut % bytes.size()];
      (void)parse_promql(mutated);
      // Removes the byte just written, so this text is the sample with one byte missing: "(su by
      // ..." for cut 3.
      mutated.erase(cut % sample.size(), 1);
      (void)parse_promql(mutated);
    }
  }
}

}  // namespace
}  // namespace wick::promql
