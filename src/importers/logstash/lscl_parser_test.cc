/*
 * Checks the parser from three sides: the tree it builds, the list of expected texts when it
 * fails, and the shapes of the conditions it stores. Tables of named cases feed parameterised
 * tests through small helpers that turn each result into text, so that a mismatch prints readably.
 * Some tests call single rules on a fragment instead and compare the position afterwards, which is
 * how backtracking is checked. The nesting tests build their input by repetition and probe both
 * sides of kMaxConfigNesting.
 */
#include "importers/logstash/lscl_parser.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "importers/logstash/pipeline_check.h"
#include "importers/logstash/testing/lscl_tree_text.h"

namespace wick {
namespace {

// The tree of the grammar alone (no checks), or the syntax error text.
std::string parsed(std::string_view text) {
  PipelineParser parser(text);
  std::optional<PipelineConfig> config = parser.parse_configuration();
  // The error comes back as text with a prefix, so a tree case that fails to parse shows its
  // syntax error in the comparison and does not stop the run.
  if (!config) return "error: " + format_line_column(format_expected_set(parser));
  return tree_text(*config);
}

// The syntax error of a text that does not parse, through the entry point.
std::string syntax_error(std::string_view text) {
  Result<PipelineConfig> config = parse_pipeline_config(text, false);
  // A fixed word marks success. NestingTest compares against it at the largest allowed depth.
  if (config) return "parsed";
  return config.error().to_string();
}

// The shapes of all stored conditions, in offset order.
std::vector<std::string> condition_shapes(std::string_view text) {
  PipelineParser parser(text);
  std::vector<std::string> shapes;
  // A failed parse must not look like a text without conditions, since conditions() may already
  // hold clauses that matched before the failure.
  if (!parser.parse_configuration()) return {"error"};
  // The map is ordered by start offset, so the shapes follow the source order even though an inner
  // clause is stored before the one around it.
  for (const auto& [offset, condition] : parser.conditions()) {
    shapes.push_back(condition_shape(condition));
  }
  return shapes;
}

struct TreeCase {
  // Becomes part of the test name, so it must be unique within its table and use letters, digits
  // and underscores.
  const char* name;
  std::string text;
  std::string tree;
};

class TreeTest : public testing::TestWithParam<TreeCase> {};

TEST_P(TreeTest, ParsesIntoTheTree) { EXPECT_EQ(parsed(GetParam().text), GetParam().tree); }

// In DoubleBackslashDoesNotEndString the second backslash pairs with the quote, so the value of a
// swallows what looks like attribute b and ends at the next quote; d is the second attribute. In
// ElseWithoutBlockIsNoElse the literal "else" matches the start of else_x, the missing brace
// undoes it, and the name is read again as a plugin.
INSTANTIATE_TEST_SUITE_P(
    Grammar, TreeTest,
    testing::Values(
        TreeCase{"EmptyText", "", ""}, TreeCase{"OnlyBlanksAndComments", " \t\r\n# one\r\n  # two\n\n# three", ""},
        TreeCase{"SectionsRepeatInAnyOrder", "filter {} input {} filter {}", "filter {}\ninput {}\nfilter {}\n"},
        TreeCase{"CommentOnLastLineWithoutLineEnd", "input { stdin {} } # done", "input {\n  stdin {}\n}\n"},
        TreeCase{"AttributesSeparatedByWhitespace", "output { stdout { codec => rubydebug id => x1 } }",
                 "output {\n  stdout {\n    codec => rubydebug\n    id => x1\n  }\n}\n"},
        TreeCase{"CommentsBetweenAttributes",
                 "input {\n  # the reader\n  stdin { # open\n    id => in # named\n    # more\n"
                 "    tags => [a1] }\n}",
                 "input {\n  stdin {\n    id => in\n    tags => [a1]\n  }\n}\n"},
        TreeCase{"CodecAsPluginValue", "input { tcp { codec => json { charset => \"UTF-8\" } } }",
                 "input {\n  tcp {\n    codec => json { charset => \"UTF-8\" }\n  }\n}\n"},
        TreeCase{"QuotedPluginNameKeepsQuotesAttributeNameLosesThem", "filter { \"my plugin\" { 'my key' => 1 } }",
                 "filter {\n  \"my plugin\" {\n    my key => 1\n  }\n}\n"},
        TreeCase{"TwoLetterBarewordAndQuotedSingleLetter", "filter { x { a => ab b => \"c\" } }",
                 "filter {\n  x {\n    a => ab\n    b => \"c\"\n  }\n}\n"},
        TreeCase{"EscapedQuoteStaysInContent", R"(filter { x { a => "a\"b" } })",
                 "filter {\n  x {\n    a => \"a\\\"b\"\n  }\n}\n"},
        TreeCase{"DoubleBackslashDoesNotEndString", R"(filter { x { a => "c:\\" b => " d => 1 } })",
                 "filter {\n  x {\n    a => \"c:\\\\\" b => \"\n    d => 1\n  }\n}\n"},
        TreeCase{"SingleQuotedString", R"(filter { x { a => 'it\'s "so"' } })",
                 "filter {\n  x {\n    a => 'it\\'s \"so\"'\n  }\n}\n"},
        TreeCase{"NumberForms", "filter { x { a => -1 b => 1. c => 1.5 d => 007 e => [-0.25] } }",
                 "filter {\n  x {\n    a => -1\n    b => 1.\n    c => 1.5\n    d => 007\n"
                 "    e => [-0.25]\n  }\n}\n"},
        TreeCase{"ArraysAndHashes",
                 "filter { x { a => [] b => [ 1 , \"two\" ,three ] c => {} "
                 "d => { k1 => 1 \"k 2\" => [x1] 3 => { nn => 'v' } } } }",
                 "filter {\n  x {\n    a => []\n    b => [1, \"two\", three]\n    c => {}\n"
                 "    d => { k1 => 1, \"k 2\" => [x1], 3 => { nn => 'v' } }\n  }\n}\n"},
        TreeCase{"RepeatedAttributesStaySeparate", "filter { x { tags => a1 tags => b2 } }",
                 "filter {\n  x {\n    tags => a1\n    tags => b2\n  }\n}\n"},
        TreeCase{"BranchWithElseIfAndElse", "filter { if [a] { x1 {} } else if [b] { x2 {} } else { x3 {} } }",
                 "filter {\n  if [a] {\n    x1 {}\n  else if [b] {\n    x2 {}\n  else {\n    x3 {}\n"
                 "  }\n}\n"},
        TreeCase{"ElseifWithoutBlank", "filter { if [a] {} elseif [b] {} else{} }",
                 "filter {\n  if [a] {\n  else if [b] {\n  else {\n  }\n}\n"},
        TreeCase{"NoBlanksAroundCondition", "filter{if[a]==\"x\"{}}", "filter {\n  if [a]==\"x\" {\n  }\n}\n"},
        TreeCase{"ConditionTextWithoutSurroundingBlanks", "filter { if  [a] == 1  { x {} } }",
                 "filter {\n  if [a] == 1 {\n    x {}\n  }\n}\n"},
        TreeCase{"CommentInsideConditionStays", "filter {\n  if [a] == 1 # first\n     or [b] {\n  }\n}",
                 "filter {\n  if [a] == 1 # first\n     or [b] {\n  }\n}\n"},
        TreeCase{"NestedBranches", "output { if [a] { if [b] { y1 {} } } else { z1 {} } }",
                 "output {\n  if [a] {\n    if [b] {\n      y1 {}\n    }\n  else {\n    z1 {}\n  }\n"
                 "}\n"},
        TreeCase{"MembershipWithoutBlanks", "filter { if [a]in[b] {} }", "filter {\n  if [a]in[b] {\n  }\n}\n"},
        TreeCase{"ElseWithoutBlockIsNoElse", "filter { if [a] {} else_x {} }",
                 "filter {\n  if [a] {\n  }\n  else_x {}\n}\n"}),
    [](const testing::TestParamInfo<TreeCase>& info) { return std::string(info.param.name); });

struct ErrorCase {
  const char* name;
  std::string text;
  // The complete message, so a change in which alternatives a rule tries shows up here even when
  // the position stays the same.
  std::string message;
};

class SyntaxErrorTest : public testing::TestWithParam<ErrorCase> {};

TEST_P(SyntaxErrorTest, ListsTheExpectedTexts) { EXPECT_EQ(syntax_error(GetParam().text), GetParam().message); }

// Columns start at 1 and offsets at 0, so on the first line column 20 is offset 19 in plain ASCII
// text. NonAsciiCountsAsOneColumn differs: its "}" is at byte offset 13, yet the column is 13
// because the two UTF-8 bytes of the accented letter count once. The expected texts stand in byte
// order: entries opening with a double quote, then a single quote, then a bracket, and "end of
// input" last.
INSTANTIATE_TEST_SUITE_P(
    Grammar, SyntaxErrorTest,
    testing::Values(
        ErrorCase{"TextLeftOver", "input { stdin {} } garbage",
                  R"(Expected one of "#", "filter", "input", "output", [ \t\r\n], end of input at line 1, column 20)"},
        ErrorCase{"CommaBetweenAttributes", "input { stdin { codec => rubydebug, id => x1 } }",
                  R"(Expected one of "#", "{", "}", [ \t\r\n] at line 1, column 35)"},
        ErrorCase{"CommentDirectlyAfterValueEndsAttributes", "output { stdout { codec => json# c\n id => x } }",
                  R"(Expected one of "#", "{", "}", [ \t\r\n] at line 2, column 2)"},
        ErrorCase{"SingleLetterValue", "filter { mutate { x => y } }",
                  R"(Expected one of "#", "{", [ \t\r\n] at line 1, column 26)"},
        ErrorCase{"SingleLetterHashKey", "filter { x { a => { b => 1 } } }",
                  R"(Expected one of [A-Za-z0-9_] at line 1, column 22)"},
        ErrorCase{"FailureAtEndAfterLineFeed", "input {\n",
                  R"(Expected one of "#", "'", "if", "}", '"', [ \t\r\n], [A-Za-z0-9_-] at line 2, column 1)"},
        ErrorCase{"NonAsciiCountsAsOneColumn", "input { \"\u00e9\" }",
                  R"(Expected one of "#", "{", [ \t\r\n] at line 1, column 13)"},
        ErrorCase{"CarriageReturnCountsAsOneColumn", "input {}\r garbage",
                  R"(Expected one of "#", "filter", "input", "output", [ \t\r\n], end of input at line 1, column 11)"},
        ErrorCase{"CommentEndingInLoneCarriageReturn", "input {} # c\r",
                  R"(Expected one of [\n] at line 1, column 13)"},
        ErrorCase{"CommentWithLoneCarriageReturnMidText", "input {} # c\rfilter {}",
                  R"(Expected one of [\n] at line 1, column 13)"},
        ErrorCase{"UnterminatedString", "input { stdin { tags => \"abc } }",
                  R"(Expected one of '"' at line 1, column 33)"},
        ErrorCase{"UnterminatedRegexp", "filter { if [a] =~ /abc {} }", R"(Expected one of '/' at line 1, column 29)"},
        ErrorCase{"BangBeforeNeitherParenNorSelector", "filter { if !foo {} }",
                  R"(Expected one of "#", "(", "[", [ \t\r\n] at line 1, column 14)"},
        ErrorCase{
            "NotFollowedByTabIsNoMembership", "filter { if [a] not\tin [b] {} }",
            R"(Expected one of "!=", "!~", "#", "<", "<=", "==", "=~", ">", ">=", "and", "in", "nand", "not ", "or", "xor", "{", [ \t\r\n] at line 1, column 17)"},
        ErrorCase{"EmptySelectorElement", "filter { if ![] {} }", R"(Expected one of [^\]\[,] at line 1, column 15)"},
        ErrorCase{
            "LeadingDotIsNoNumber", "filter { x { a => .5 } }",
            R"(Expected one of "#", "'", "-", "[", "{", '"', [ \t\r\n], [0-9], [A-Za-z0-9_-], [A-Za-z_] at line 1, column 19)"},
        ErrorCase{"SecondFractionLeftOver", "filter { x { a => 1.5.3 } }",
                  R"(Expected one of "#", "}", [ \t\r\n] at line 1, column 22)"},
        ErrorCase{
            "TrailingCommaInArray", "filter { x { a => [1, 2,] } }",
            R"(Expected one of "#", "'", "-", "[", "{", '"', [ \t\r\n], [0-9], [A-Za-z0-9_-], [A-Za-z_] at line 1, column 25)"}),
    [](const testing::TestParamInfo<ErrorCase>& info) { return std::string(info.param.name); });

struct ConditionCase {
  const char* name;
  std::string text;
  // One entry for each if or else-if clause. A condition joined by boolean operators is still a
  // single entry.
  std::vector<std::string> shapes;
};

class ConditionTest : public testing::TestWithParam<ConditionCase> {};

TEST_P(ConditionTest, StoresTheParsedCondition) { EXPECT_EQ(condition_shapes(GetParam().text), GetParam().shapes); }

// A number carries its text and offset: in NumberKeepsItsOffset the condition starts at 12, ">="
// at 19 and the minus sign at 22, hence num(-2.5@22). RegexpMatch uses both operators and expects
// the same shape for each, because the node does not record which one was written.
// GroupsAndNegation shows that operators stay in source order without added grouping.
INSTANTIATE_TEST_SUITE_P(
    Grammar, ConditionTest,
    testing::Values(
        ConditionCase{"Comparison", "filter { if [a] == \"x\" {} }", {"sel cmp str"}},
        ConditionCase{"NumberKeepsItsOffset", "filter { if [a][b] >= -2.5 {} }", {"sel cmp num(-2.5@22)"}},
        ConditionCase{"OneElementBracketIsSelector", "filter { if [1] {} }", {"sel"}},
        ConditionCase{"CommaMakesArray", "filter { if [1, 2] {} }", {"arr"}},
        ConditionCase{"Membership", "filter { if \"x\" in [tags] {} }", {"str in sel"}},
        ConditionCase{"NotInWithTwoSpaces", "filter { if [a] not  in [1, 2] {} }", {"sel in arr"}},
        ConditionCase{"RegexpMatch", R"(filter { if [a] =~ /x\/y/ or [b] !~ "z" {} })", {"sel =~ or sel =~"}},
        ConditionCase{"MethodCallsAndRegexpOperands",
                      "filter { if foo([a], 1 , \"x\") == bar() and /re/ {} }",
                      {"call cmp call and re"}},
        ConditionCase{"GroupsAndNegation",
                      "filter { if !([a] and [b]) or ![c] xor ( [d] ) {} }",
                      {"!(sel and sel) or !sel xor (sel)"}},
        ConditionCase{"OperatorsWithoutBlanks", "filter { if [a]and[b]nand[c] {} }", {"sel and sel nand sel"}},
        ConditionCase{
            "EveryClauseStored", "filter { if [a] {} else if 1 {} elseif [c] {} }", {"sel", "num(1@27)", "sel"}}),
    [](const testing::TestParamInfo<ConditionCase>& info) { return std::string(info.param.name); });

TEST(PipelineParserTest, RecordsOnlyAtTheFurthestFailure) {
  PipelineParser parser("ab");
  parser.mark_expected(1, "\"x\"");
  // Lies behind the furthest failure at 1, so it must leave no trace.
  parser.mark_expected(0, "\"y\"");
  parser.mark_expected(1, "\"a\"");
  // A repeat of the first record; the set keeps one copy, and the comparison below expects "a"
  // before "x" although "x" came first.
  parser.mark_expected(1, "\"x\"");
  EXPECT_EQ(parser.furthest_failure(), 1u);
  EXPECT_EQ(std::vector<std::string_view>(parser.expected().begin(), parser.expected().end()),
            (std::vector<std::string_view>{"\"a\"", "\"x\""}));
  // One step further, so both earlier texts must disappear. Offset 2 is the end of the two-byte
  // text, which is a valid place for a failure.
  parser.mark_expected(2, "end of input");
  EXPECT_EQ(std::vector<std::string_view>(parser.expected().begin(), parser.expected().end()),
            (std::vector<std::string_view>{"end of input"}));
}

TEST(PipelineParserTest, PositionsOfPluginsAndAttributes) {
  PipelineParser parser("input {\n  tcp { port => 1 codec => json { id => x1 } }\n}");
  std::optional<PipelineConfig> config = parser.parse_configuration();
  ASSERT_TRUE(config);
  const auto& tcp = std::get<PluginBlock>(config->sections[0].body[0].node);
  // Offsets count from the start of the whole text: "input {" takes 0 to 6, the line feed is 7,
  // two spaces follow, and tcp starts at 10.
  EXPECT_EQ(tcp.position, 10u);
  EXPECT_EQ(tcp.attributes[0].position, 16u);
  EXPECT_EQ(tcp.attributes[1].position, 26u);
  const auto& json = std::get<PluginBlock>(tcp.attributes[1].value.node);
  // A plugin used as a value records where its own name starts, nine bytes after the codec
  // attribute at 26 that holds it.
  EXPECT_EQ(json.position, 35u);
  EXPECT_EQ(json.attributes[0].position, 42u);
}

TEST(PipelineParserTest, FailedRepetitionsGoBackBeforeTheBlanks) {
  PipelineParser attributes("a1 => 1  # c\n  }");
  EXPECT_EQ(attributes.parse_attributes().size(), 1u);
  // "a1 => 1" is seven bytes long. The blanks and the comment were read while looking for another
  // attribute and then given back.
  EXPECT_EQ(attributes.position(), 7u);

  PipelineParser branch("if [a] {}  # c\n  else x1");
  std::optional<ConditionalBranch> parsed = branch.parse_branch();
  ASSERT_TRUE(parsed);
  // "else" matches but x1 is no opening brace. The branch still succeeds without an else body, and
  // the position is right after its "}".
  EXPECT_FALSE(parsed->else_body);
  EXPECT_EQ(branch.position(), 9u);

  PipelineParser array("[1 , 2 ,]");
  // The second comma has no item after it, so the whole array fails and even the items already
  // read are given back.
  EXPECT_FALSE(array.parse_array());
  EXPECT_EQ(array.position(), 0u);
}

TEST(PipelineParserTest, SingleRules) {
  PipelineParser numbers("1.5.3");
  std::optional<PipelineParser::Number> number = numbers.parse_number();
  ASSERT_TRUE(number);
  EXPECT_EQ(number->text, "1.5");
  // The second point is left unread; rejecting it is up to the rule that called parse_number.
  EXPECT_EQ(numbers.position(), 3u);

  PipelineParser strings(R"("a\\" b")");
  std::optional<QuotedString> string = strings.parse_string();
  ASSERT_TRUE(string);
  // Both backslashes and the inner quote stay in the content, as nothing is unescaped; the two
  // outer quotes are left off.
  EXPECT_EQ(string->content, R"(a\\" b)");

  PipelineParser clause("if [a] x1 {}");
  EXPECT_FALSE(clause.parse_if_block(false));
  EXPECT_EQ(clause.position(), 0u);
  // The condition itself parses, but x1 stands where the brace should be. Storing waits for the
  // closing brace, so nothing may be left behind.
  EXPECT_TRUE(clause.conditions().empty());

  PipelineParser word("x");
  // One letter is too short for a bareword, though parse_name would accept it.
  EXPECT_FALSE(word.parse_bareword());
  EXPECT_EQ(word.position(), 0u);
}

// Nesting constructs, each opened `depth` times around an innermost item.
std::string nested(const std::string& open, const std::string& inner, const std::string& close, std::size_t depth) {
  std::string text;
  for (std::size_t i = 0; i < depth; ++i) text += open;
  text += inner;
  for (std::size_t i = 0; i < depth; ++i) text += close;
  return text;
}

struct NestingCase {
  const char* name;
  std::string prefix;
  std::string open;
  std::string inner;
  std::string close;
  std::string suffix;
  std::size_t depth_outside;  // constructs the prefix already opened
};

class NestingTest : public testing::TestWithParam<NestingCase> {};

TEST_P(NestingTest, BoundedWithAClearError) {
  const NestingCase& c = GetParam();
  auto text = [&](std::size_t depth) { return c.prefix + nested(c.open, c.inner, c.close, depth) + c.suffix; };
  // The bound covers the constructs of the prefix as well: an array inside plugin x starts with
  // one level used, which leaves 99.
  std::size_t allowed = kMaxConfigNesting - c.depth_outside;

  EXPECT_EQ(syntax_error(text(allowed)), "parsed");
  // One level more must fail with the nesting message and not with a list of expected texts. The
  // column differs between the constructs, so the check stops just before it.
  std::string too_deep = syntax_error(text(allowed + 1));
  EXPECT_TRUE(too_deep.starts_with("Config nests deeper than 100 levels at line 1, column ")) << too_deep;
  // Far past the bound: an error, not a stack overflow.
  EXPECT_TRUE(syntax_error(text(200000)).starts_with("Config nests deeper than 100 levels"));
}

// The last number counts what the prefix leaves open: a plugin block or an if clause gives 1,
// while a section does not count and gives 0. ElseBodies also starts at 0, since its if clause is
// closed before the else body opens and each repetition adds one level, not two. "!(" likewise
// counts once. The names k1 and f1 have two characters because hash keys and method names are read
// as barewords.
INSTANTIATE_TEST_SUITE_P(Grammar, NestingTest,
                         testing::Values(NestingCase{"Arrays", "filter { x { a => ", "[", "1", "]", " } }", 1},
                                         NestingCase{"Hashes", "filter { x { a => ", "{ k1 => ", "1", " }", " } }", 1},
                                         NestingCase{"PluginValues", "filter { x { a => ", "p1 { a => ", "1", " }",
                                                     " } }", 1},
                                         NestingCase{"Branches", "filter { ", "if [a] { ", "", " }", " }", 0},
                                         NestingCase{"ElseBodies", "filter { ", "if [a] {} else { ", "", " }", " }", 0},
                                         NestingCase{"Groups", "filter { if ", "(", "[a]", ")", " {} }", 1},
                                         NestingCase{"NegatedGroups", "filter { if ", "!(", "[a]", ")", " {} }", 1},
                                         NestingCase{"MethodCalls", "filter { if ", "f1(", "1", ")", " {} }", 1}),
                         [](const testing::TestParamInfo<NestingCase>& info) { return std::string(info.param.name); });

TEST(PipelineParserTest, SyntaxErrorsWithinTheBoundKeepTheirTexts) {
  // A syntax error inside deep but allowed nesting reads as without a bound.
  std::string deep = "filter { x { a => " + nested("[", "y", "]", kMaxConfigNesting - 1) + " } }";
  // Plugin x and 99 arrays make exactly 100 levels, so the bound is not passed. The innermost y is
  // one letter long and therefore no value, which gives an ordinary syntax error.
  EXPECT_TRUE(syntax_error(deep).starts_with("Expected one of ")) << syntax_error(deep);
}

}  // namespace
}  // namespace wick
