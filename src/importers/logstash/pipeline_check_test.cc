/*
 * Runs configuration texts through parse_pipeline_config and compares the complete rendered error,
 * position included, with the expected one. The table-driven suites are grouped by kind of check,
 * and one more suite pins the order in which competing faults are reported. Two plain tests look
 * at the typed error cause and at the returned tree. A second fixture calls make_parse_error
 * directly, so that it can put positions on bytes of its own choosing.
 */
#include "importers/logstash/pipeline_check.h"

#include <string>

#include <gtest/gtest.h>

namespace wick {
namespace {

// One text and its expected outcome; `name` becomes the last part of the test's name, so it must
// be unique within its suite and hold only letters, digits and underscores.
struct CheckCase {
  const char* name;
  std::string text;
  std::string message;  // empty: the text passes
  // Matters only to how quoted ids compare; cases that leave it out run without escapes.
  bool support_escapes = false;
};

class PipelineCheckTest : public testing::TestWithParam<CheckCase> {};

TEST_P(PipelineCheckTest, ReportsTheFirstFailure) {
  const CheckCase& c = GetParam();
  Result<PipelineConfig> config = parse_pipeline_config(c.text, c.support_escapes);
  // Success is mapped to the empty string, so a case that should pass also fails on an unexpected
  // syntax error, and the failure output then shows that error's text.
  EXPECT_EQ(config ? std::string() : config.error().to_string(), c.message);
}

// Holds the message without its position; the cases append " at line ..., column ..." themselves.
const std::string kXorMix =
    "Unexpected operator xor: xor and nand cannot be combined with another boolean operator "
    "without parentheses";

// A duplicate is reported at the second plugin's name, not at its id attribute: in the first case
// b1 stands at column 39. In the tab cases the C++ "\\t" puts a backslash and a t into the config
// text, while "\t" puts in a real tab, so the two ids are equal only once escapes are resolved.
// With two id attributes a1 registers neither, which leaves x1 free for b1. The last case shows
// that if and else bodies share one set of ids, although only one of them can run for an event.
INSTANTIATE_TEST_SUITE_P(
    Ids, PipelineCheckTest,
    testing::Values(
        CheckCase{"QuotedAndBarewordIdCollideAcrossSections",
                  R"(input { a1 { id => "abc" } } output { b1 { id => abc } })",
                  "Config has duplicate Ids: abc at line 1, column 39"},
        CheckCase{"SamePluginInInputAndOutput", "input { file { id => x1 } }\noutput { file { id => x1 } }",
                  "Config has duplicate Ids: x1 at line 2, column 10"},
        CheckCase{"NumberIds", "filter { a1 { id => 5 } b1 { id => 5 } }",
                  "Config has duplicate Ids: 5 at line 1, column 25"},
        CheckCase{"EscapedTabEqualsRealTabWithEscapes", "filter { a1 { id => \"x\\ty\" } b1 { id => \"x\ty\" } }",
                  "Config has duplicate Ids: x\ty at line 1, column 30", true},
        CheckCase{"EscapedTabDiffersWithoutEscapes", "filter { a1 { id => \"x\\ty\" } b1 { id => \"x\ty\" } }", ""},
        CheckCase{"TwoIdAttributesTakeNoPart", "filter { a1 { id => x1 id => x2 } b1 { id => x1 } }", ""},
        CheckCase{"ArrayIdTakesNoPart", "filter { a1 { id => [x1] } b1 { id => [x1] } }", ""},
        CheckCase{"PluginValuesRegisterNoIds", "output { a1 { codec => json { id => x1 } } b1 { id => x1 } }", ""},
        CheckCase{"IdsInsideBranches", "filter { if [a] { a1 { id => x1 } } else { b1 { id => x1 } } }",
                  "Config has duplicate Ids: x1 at line 1, column 44"}),
    [](const testing::TestParamInfo<CheckCase>& info) { return std::string(info.param.name); });

// Messages keep the quotes of a quoted plugin name. A codec conflict is placed at the second codec
// even when a later one is the first to differ: for json, json, line the codecs start at columns
// 19, 33 and 47, and 33 is reported. "json" and 'json' conflict because the kind of quote is part
// of the value. The last case repeats a conflict in a filter, where codecs are not compared.
INSTANTIATE_TEST_SUITE_P(
    PluginsAndCodecs, PipelineCheckTest,
    testing::Values(CheckCase{"QuotedPluginName", "filter { \"mutate\" {} }",
                              "Couldn't find any plugin named \"mutate\" at line 1, column 10"},
                    CheckCase{"QuotedPluginValueName", "filter { x { codec => 'json' {} } }",
                              "Couldn't find any plugin named 'json' at line 1, column 23"},
                    CheckCase{"SameBarewordCodecsPass", "input { stdin { codec => json codec => json } }", ""},
                    CheckCase{"DifferentBarewordCodecs", "input { stdin { codec => json codec => line } }",
                              "Multiple codec blocks found for the input plugin stdin at line 1, column 31"},
                    CheckCase{"PositionIsTheSecondCodec",
                              "output { stdout { codec => json codec => json codec => line } }",
                              "Multiple codec blocks found for the output plugin stdout at line 1, column 33"},
                    CheckCase{"PluginCodecsNeverEqual", "output { stdout { codec => json {} codec => json {} } }",
                              "Multiple codec blocks found for the output plugin stdout at line 1, column 36"},
                    CheckCase{"QuotesOfStringCodecsCount", "input { x { codec => \"json\" codec => 'json' } }",
                              "Multiple codec blocks found for the input plugin x at line 1, column 29"},
                    CheckCase{"FilterCodecsNotCompared", "filter { x { codec => json codec => line } }", ""}),
    [](const testing::TestParamInfo<CheckCase>& info) { return std::string(info.param.name); });

// In `filter { x { h => ...` the attribute h starts at column 14, and faults anywhere in its
// arrays and hashes are reported there. Inside a plugin value the innermost attribute counts
// instead, hence column 30 for the h within json. GoodNumbers collects the near misses: 0 and -0
// have a single digit, 0755 is proper octal, -09.5 has a dot and 10 has no leading zero. The last
// two cases show that an entry's value, however deeply nested, is checked before the next key.
INSTANTIATE_TEST_SUITE_P(
    HashKeysAndNumbers, PipelineCheckTest,
    testing::Values(
        CheckCase{"KeysOfThreeKindsDiffer", "filter { x { h => { ab => 1 \"ab\" => 2 'ab' => 3 } } }", ""},
        CheckCase{"RepeatedBarewordKey", "filter { x { h => { ab => 1 ab => 2 } } }",
                  "Duplicate keys found in your configuration: [ab] at line 1, column 14"},
        CheckCase{"RepeatedStringKeyKeepsQuotes", "filter { x { h => { \"a b\" => 1 \"a b\" => 2 } } }",
                  "Duplicate keys found in your configuration: [\"a b\"] at line 1, column 14"},
        CheckCase{"HashInArrayAtItsAttribute", "filter { x {\n  h => [ { k1 => 1 k1 => 2 } ] } }",
                  "Duplicate keys found in your configuration: [k1] at line 2, column 3"},
        CheckCase{"HashInPluginValueAtInnermostAttribute",
                  "output { x { codec => json { h => { k1 => 1 k1 => 2 } } } }",
                  "Duplicate keys found in your configuration: [k1] at line 1, column 30"},
        CheckCase{"OctalPortWithEight", "input { tcp { port => 08 } }", "invalid number 08 at line 1, column 15"},
        CheckCase{"NumberEndingInDot", "filter { x { a => 1. } }", "invalid number 1. at line 1, column 14"},
        CheckCase{"NegativeBadOctalKeepsSign", "filter { x { a => [1, -08] } }",
                  "invalid number -08 at line 1, column 14"},
        CheckCase{"NumberKeyChecked", "filter { x { h => { 09 => ab } } }", "invalid number 09 at line 1, column 14"},
        CheckCase{"GoodNumbers", "filter { x { a => [0, 0755, -09.5, 1.5, 10, -0] } }", ""},
        CheckCase{"KeyCheckedBeforeValue", "filter { x { h => { k1 => 08 k1 => 1 } } }",
                  "invalid number 08 at line 1, column 14"},
        CheckCase{"EntryValueBeforeLaterDuplicate", "filter { x { h => { k1 => { 08 => ab } k1 => 1 } } }",
                  "invalid number 08 at line 1, column 14"}),
    [](const testing::TestParamInfo<CheckCase>& info) { return std::string(info.param.name); });

// A condition after `filter { if ` starts at column 13, which is where operator mixes and bad left
// sides of a match are reported; foo() itself stands at column 21, yet its case expects 13. Number
// faults point at the number instead, so 09 in `07 != 09` gives column 19. A mix inside !( ... )
// is placed at the group's own first operand, column 24. NandTwice shows that repeating one
// operator counts as a combination too.
INSTANTIATE_TEST_SUITE_P(
    Conditions, PipelineCheckTest,
    testing::Values(
        CheckCase{"AndOrMixPasses", "filter { if [a] and [b] or [c] {} }", ""},
        CheckCase{"XorMixedWithAnd", "filter { if [a] and [b] xor [c] {} }", kXorMix + " at line 1, column 13"},
        CheckCase{"SingleXorPasses", "filter { if [a] xor [b] {} }", ""},
        CheckCase{"XorBesideGroupPasses", "filter { if [a] xor ([b] and [c]) {} }", ""},
        CheckCase{"NandTwice", "filter { if [a] nand [b] nand [c] {} }",
                  "Unexpected operator nand: xor and nand cannot be combined with another boolean "
                  "operator without parentheses at line 1, column 13"},
        CheckCase{"MixInsideGroupAtTheGroupsCondition", "filter { if [a] and !( [b] xor [c] or [d]) {} }",
                  kXorMix + " at line 1, column 24"},
        CheckCase{"MixInElseIfClause", "filter { if [a] {} else if [b] or [c] xor [d] {} }",
                  kXorMix + " at line 1, column 28"},
        CheckCase{"NumberInConditionAtTheNumber", "filter {\n  if [a] == 08 {} }",
                  "invalid number 08 at line 2, column 13"},
        CheckCase{"LeftNumberBeforeRight", "filter { if 08 in 09 {} }", "invalid number 08 at line 1, column 13"},
        CheckCase{"RightNumberChecked", "filter { if 07 != 09 {} }", "invalid number 09 at line 1, column 19"},
        CheckCase{"LoneNumberOperand", "filter { if 1. {} }", "invalid number 1. at line 1, column 13"},
        CheckCase{"ArrayLeftOfMatch", "filter { if [1, 2] =~ /x/ {} }",
                  "Expected a selector, not an array at line 1, column 13"},
        CheckCase{"MethodCallLeftOfMatch", "filter { if [a] and foo() =~ /x/ {} }",
                  "Expected a selector, not a method call at line 1, column 13"},
        CheckCase{"RegexpLeftOfMatch", "filter { if /a/ !~ \"x\" {} }",
                  "Expected a selector, not a regexp at line 1, column 13"},
        CheckCase{"StringLeftOfMatchPasses", "filter { if \"s\" =~ /x/ {} }", ""},
        CheckCase{"NumberLeftOfMatchChecked", "filter { if 08 =~ /x/ {} }", "invalid number 08 at line 1, column 13"}),
    [](const testing::TestParamInfo<CheckCase>& info) { return std::string(info.param.name); });

// Each text holds two faults, and the expected message shows which one wins. In ValuesBeforeId the
// bad port at column 39 beats the duplicate id, which would have been reported at column 25,
// although the port comes later in the text. In BodyBeforeNextClause the 08 in the first body
// beats the xor mix in the following else if. A syntax error beats every check: the stray x at the
// end is reported, and the quoted plugin name before it is never examined.
INSTANTIATE_TEST_SUITE_P(
    Order, PipelineCheckTest,
    testing::Values(CheckCase{"NameBeforeId", "input { a1 { id => x1 } 'b1' { id => x1 } }",
                              "Couldn't find any plugin named 'b1' at line 1, column 25"},
                    CheckCase{"CodecBeforeValues", "input { b1 { port => 08 codec => json codec => line } }",
                              "Multiple codec blocks found for the input plugin b1 at line 1, column 39"},
                    CheckCase{"ValuesBeforeId", "input { a1 { id => x1 } b1 { id => x1 port => 08 } }",
                              "invalid number 08 at line 1, column 39"},
                    CheckCase{"ValuesInOrder", "filter { x { a => 1. b => { k1 => 1 k1 => 2 } } }",
                              "invalid number 1. at line 1, column 14"},
                    CheckCase{"NestedPluginBeforeNextAttribute", "output { x { codec => 'json' {} a => 08 } }",
                              "Couldn't find any plugin named 'json' at line 1, column 23"},
                    CheckCase{"ConditionBeforeItsBody", "filter { if [a] xor [b] or [c] { x { a => 08 } } }",
                              kXorMix + " at line 1, column 13"},
                    CheckCase{"BodyBeforeNextClause",
                              "filter { if [a] { x { a => 08 } } else if [a] xor [b] or [c] {} }",
                              "invalid number 08 at line 1, column 23"},
                    CheckCase{"EarlierSectionFirst", "input { x { a => 1. } } filter { \"y\" {} }",
                              "invalid number 1. at line 1, column 13"},
                    CheckCase{"SyntaxBeforeChecks", "filter { \"y\" {} } x",
                              "Expected one of \"#\", \"filter\", \"input\", \"output\", [ \\t\\r\\n], end of input "
                              "at line 1, column 19"}),
    [](const testing::TestParamInfo<CheckCase>& info) { return std::string(info.param.name); });

// Can share the fixture's name because googletest registers the parameterized suites under
// prefixed names such as Ids/PipelineCheckTest.
TEST(PipelineCheckTest, ErrorCarriesLineAndColumn) {
  Result<PipelineConfig> config = parse_pipeline_config("input {\n  tcp { port => 08 } }", false);
  // Stops the test here on success, since the next line needs an error to read.
  ASSERT_FALSE(config);
  // Asks for the concrete cause type, which gives text, line and column separately instead of only
  // the rendered message.
  const auto* error = config.error().cause<PipelineConfigError>();
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->text(), "invalid number 08");
  EXPECT_EQ(error->line(), 2u);
  // Column 9 is the port attribute; its value 08 starts further right.
  EXPECT_EQ(error->column(), 9u);
  EXPECT_EQ(format_line_column(*error), "invalid number 08 at line 2, column 9");
}

TEST(PipelineCheckTest, ReturnsTheTreeUntouched) {
  Result<PipelineConfig> config = parse_pipeline_config("filter { a1 { id => x1 } } output {}", false);
  ASSERT_TRUE(config);
  // Guards the indexing below, which would be out of bounds with fewer sections.
  ASSERT_EQ(config->sections.size(), 2u);
  EXPECT_EQ(config->sections[0].kind, SectionKind::filter);
  // std::get throws if the statement is not a plugin block, which fails the test. The empty output
  // section shows that a section without plugins is accepted.
  EXPECT_EQ(std::get<PluginBlock>(config->sections[0].body[0].node).attributes[0].name, "id");
  EXPECT_EQ(config->sections[1].kind, SectionKind::output);
}

struct PositionCase {
  const char* name;
  std::string text;
  // A byte offset from 0, while the expected line and column count from 1 and the column counts
  // characters.
  std::size_t position;
  std::uint32_t line;
  std::uint32_t column;
};

class ParseErrorPositionTest : public testing::TestWithParam<PositionCase> {};

TEST_P(ParseErrorPositionTest, LineAndColumn) {
  const PositionCase& c = GetParam();
  // No parser is involved, so offsets inside a character or past the end can be tried, and the
  // message text is irrelevant.
  PipelineConfigError error = make_parse_error(c.text, c.position, "m");
  EXPECT_EQ(error.line(), c.line);
  EXPECT_EQ(error.column(), c.column);
}

INSTANTIATE_TEST_SUITE_P(Positions, ParseErrorPositionTest,
                         testing::Values(PositionCase{"Start", "abc", 0, 1, 1},
                                         PositionCase{"SecondLine", "ab\ncd", 4, 2, 2},
                                         PositionCase{"ClampedToTheText", "ab\ncd", 99, 2, 3},
                                         PositionCase{"AfterFinalLineFeed", "ab\n", 3, 2, 1},
                                         PositionCase{"OnTheLineFeed", "ab\n", 2, 1, 3},
                                         PositionCase{"ContinuationByteMovesBack", "a\u00e9b", 2, 1, 2},
                                         PositionCase{"MultiByteCountsOnce", "\u00e9\u20acx", 5, 1, 3},
                                         PositionCase{"CarriageReturnAndTabOneColumnEach", "\r\t\rx", 3, 1, 4},
                                         PositionCase{"EmptyText", "", 5, 1, 1}),
                         [](const testing::TestParamInfo<PositionCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace wick
