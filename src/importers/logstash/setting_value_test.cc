/*
 * Checks how plugin settings written as pipeline text become JSON, and how repeated settings
 * merge. One group of cases goes through the parser and settings_from_attributes; the other hands
 * JSON values straight to merge_repeated_settings. Both compare compact JSON text rather than Json
 * values, because Json's own comparison takes 1 and 1.0 as equal while the text keeps them apart.
 * A case is one row, whose name must be unique within its list.
 */
#include "importers/logstash/setting_value.h"

#include <string>

#include <gtest/gtest.h>

#include "core/json.h"
#include "core/json_text.h"
#include "importers/logstash/lscl_parser.h"

namespace wick {
namespace {

// The settings of the first plugin of `text`, in compact JSON.
std::string settings_of(std::string_view text, bool support_escapes = false) {
  PipelineParser parser(text);
  std::optional<PipelineConfig> config = parser.parse_configuration();
  // This text is not JSON, so a row whose pipeline does not parse fails with a readable mismatch.
  if (!config) return "syntax error";
  // The first statement must be a plugin: at throws on an empty list and std::get on a
  // conditional, which gtest reports as a failure of the case.
  const auto& plugin = std::get<PluginBlock>(config->sections.at(0).body.at(0).node);
  return to_json_compact(settings_from_attributes(plugin.attributes, support_escapes));
}

// One row: what goes between the plugin's braces, and the exact compact JSON expected.
// support_escapes stands last so that a row can leave it out.
struct SettingsCase {
  const char* name;
  std::string attributes;  // inside "filter { x { ... } }"
  std::string json;
  bool support_escapes = false;
};

class SettingsTest : public testing::TestWithParam<SettingsCase> {};

TEST_P(SettingsTest, ConvertsAndMerges) {
  const SettingsCase& c = GetParam();
  EXPECT_EQ(settings_of("filter { x { " + c.attributes + " } }", c.support_escapes), c.json);
}

// Member order in the expected text matters: keys come out sorted, so k1, "k 2" and 3 are expected
// as 3, "k 2", k1. Octal is for integers alone: 0640 is 6*64 + 4*8 = 416, while 08.5 has a point
// and stays decimal. 9223372036854775807 is the last signed 64-bit integer; one more becomes a
// double, printed as 9.223372036854776e18.
INSTANTIATE_TEST_SUITE_P(
    Values, SettingsTest,
    testing::Values(
        SettingsCase{"Booleans", "a => true b => false c => True d => FALSE",
                     R"({"a":true,"b":false,"c":"True","d":"FALSE"})"},
        SettingsCase{"StringsDropTheirQuotes", R"(a => "x y" b => 'z')", R"({"a":"x y","b":"z"})"},
        SettingsCase{"EscapesOff", R"(a => "l1\nl2")", R"({"a":"l1\\nl2"})"},
        SettingsCase{"EscapesOn", R"(a => "l1\nl2")", R"({"a":"l1\nl2"})", true},
        SettingsCase{"Integers",
                     "a => 5 b => -5 c => -0 d => 9223372036854775807 "
                     "e => -9223372036854775808",
                     R"({"a":5,"b":-5,"c":0,"d":9223372036854775807,"e":-9223372036854775808})"},
        SettingsCase{"DoublesPastTheIntegerRange",
                     "a => 9223372036854775808 b => 99999999999999999999 c => -9223372036854775809",
                     R"({"a":9.223372036854776e18,"b":1e20,"c":-9.223372036854776e18})"},
        SettingsCase{"Fractions", "a => 1. b => 1.5 c => -0.25 d => 007", R"({"a":1.0,"b":1.5,"c":-0.25,"d":7})"},
        SettingsCase{"LeadingZeroIntegersAreOctal", "a => 0640 b => -010 c => 00 d => 0.5 e => 08.5 f => 0",
                     R"({"a":416,"b":-8,"c":0,"d":0.5,"e":8.5,"f":0})"},
        SettingsCase{"NumberTooLargeForADoubleStaysText", "a => " + std::string(400, '9'),
                     R"({"a":")" + std::string(400, '9') + R"("})"},
        SettingsCase{"NumberTooSmallForADoubleIsZero", "a => 0." + std::string(400, '0') + "1", R"({"a":0.0})"},
        SettingsCase{"ArraysAndHashes", R"(a => [1, "b", [cc]] h => { k1 => 1 "k 2" => [] 3 => {} })",
                     R"({"a":[1,"b",["cc"]],"h":{"3":{},"k 2":[],"k1":1}})"},
        SettingsCase{"LaterHashKeyWins", R"(h => { ab => 1 "ab" => 2 'ab' => 3 })", R"({"h":{"ab":3}})"},
        SettingsCase{"StringHashKeyUnescaped", R"(h => { "a\tb" => 1 })", R"({"h":{"a\tb":1}})", true},
        SettingsCase{"PluginValue", R"(codec => json { charset => "UTF-8" })",
                     R"({"codec":{"json":{"charset":"UTF-8"}}})"},
        SettingsCase{"NamesNeverUnescaped", R"("a\tb" => 1)", R"({"a\\tb":1})", true}),
    [](const testing::TestParamInfo<SettingsCase>& info) { return std::string(info.param.name); });

// Merging runs from the left: aa and bb pair into an array, which then takes cc at its end. Only
// an earlier array is extended, so a text followed by an array keeps that array nested as one
// element. Codecs of one name merge by member, which pairs the two values of a and just adds c. -0
// and 0 both become unsigned 0 and count as equal.
INSTANTIATE_TEST_SUITE_P(
    RepeatedSettings, SettingsTest,
    testing::Values(
        SettingsCase{"ThreeTextsFoldIntoArray", "s => aa s => bb s => cc", R"({"s":["aa","bb","cc"]})"},
        SettingsCase{"SameTextTwiceStaysSingle", "s => aa s => aa", R"({"s":"aa"})"},
        SettingsCase{"TextThenArrayNestsTheArray", "tags => aa tags => [bb, cc]", R"({"tags":["aa",["bb","cc"]]})"},
        SettingsCase{"ArrayThenTextAppends", "tags => [aa] tags => bb", R"({"tags":["aa","bb"]})"},
        SettingsCase{"ArraysConcatenate", "tags => [aa] tags => [bb, cc]", R"({"tags":["aa","bb","cc"]})"},
        SettingsCase{"HashesWithDifferentKeys", "add_field => { k1 => aa } add_field => { k2 => bb }",
                     R"({"add_field":{"k1":"aa","k2":"bb"}})"},
        SettingsCase{"HashesWithSameKey", "add_field => { k1 => aa } add_field => { k1 => bb }",
                     R"({"add_field":{"k1":["aa","bb"]}})"},
        SettingsCase{"CodecsOfDifferentNames", "codec => json {} codec => line { format => ff }",
                     R"({"codec":{"json":{},"line":{"format":"ff"}}})"},
        SettingsCase{"CodecsOfSameNameMergeSettings", "codec => json { a => aa } codec => json { a => bb c => cc }",
                     R"({"codec":{"json":{"a":["aa","bb"],"c":"cc"}}})"},
        SettingsCase{"IntegerAndDoubleDiffer", "n => 1 n => 1.0", R"({"n":[1,1.0]})"},
        SettingsCase{"EqualIntegersKeptOnce", "n => 1 n => 1", R"({"n":1})"},
        SettingsCase{"MinusZeroIsUnsignedZero", "n => -0 n => 0", R"({"n":0})"},
        SettingsCase{"NegativeIntegersEqual", "n => -5 n => -5", R"({"n":-5})"},
        SettingsCase{"TextAfterHashPairs", "h => { k1 => 1 } h => ss", R"({"h":[{"k1":1},"ss"]})"}),
    [](const testing::TestParamInfo<SettingsCase>& info) { return std::string(info.param.name); });

// The values are JSON source text, so a row can also hold null, which setting_value never returns.
struct MergeCase {
  const char* name;
  std::string earlier;
  std::string later;
  std::string merged;
};

class MergeTest : public testing::TestWithParam<MergeCase> {};

TEST_P(MergeTest, MergesEarlierAndLater) {
  const MergeCase& c = GetParam();
  std::optional<Json> earlier = parse_json(c.earlier);
  std::optional<Json> later = parse_json(c.later);
  // Stops the case before the optionals are dereferenced if a row's JSON does not parse.
  ASSERT_TRUE(earlier && later);
  EXPECT_EQ(to_json_compact(merge_repeated_settings(*earlier, *later)), c.merged);
}

// merge_repeated_settings handles arrays before it tests for equality, so equal arrays are joined:
// [[1]] and [[1]] give [[1],[1]]. Equal objects stay single because they merge member by member,
// and the equal y inside is kept once.
INSTANTIATE_TEST_SUITE_P(
    Merge, MergeTest,
    testing::Values(MergeCase{"Texts", R"("a")", R"("b")", R"(["a","b"])"},
                    MergeCase{"ArrayThenText", R"(["a"])", R"("b")", R"(["a","b"])"},
                    MergeCase{"ArrayThenArray", R"(["a"])", R"(["b","c"])", R"(["a","b","c"])"},
                    MergeCase{"TextThenArray", R"("a")", R"(["b"])", R"(["a",["b"]])"},
                    MergeCase{"ObjectsDisjoint", R"({"x":1})", R"({"y":2})", R"({"x":1,"y":2})"},
                    MergeCase{"ObjectsSameKey", R"({"x":1})", R"({"x":2})", R"({"x":[1,2]})"},
                    MergeCase{"ObjectMemberArrayExtended", R"({"x":[1]})", R"({"x":2})", R"({"x":[1,2]})"},
                    MergeCase{"EqualNumbers", "1", "1", "1"}, MergeCase{"IntegerAndDouble", "1", "1.0", "[1,1.0]"},
                    MergeCase{"ObjectAndText", R"({"x":1})", R"("s")", R"([{"x":1},"s"])"},
                    MergeCase{"EqualObjectsKeptOnceMemberwise", R"({"x":{"y":1}})", R"({"x":{"y":1}})",
                              R"({"x":{"y":1}})"},
                    MergeCase{"SignedAndUnsignedDiffer", "-1", "1", "[-1,1]"},
                    MergeCase{"EqualArraysInsideArraysAppend", R"([[1]])", R"([[1]])", "[[1],[1]]"},
                    MergeCase{"NullsEqual", "null", "null", "null"}),
    [](const testing::TestParamInfo<MergeCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace wick
