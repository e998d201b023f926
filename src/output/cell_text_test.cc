/*
 * Fixes the exact cell text for the kinds of JSON value and for the lookups built on them. Inputs
 * are mostly JSON source, so number forms and escapes pass through the parser before they are
 * shown. Cases sit in tables, and a failure prints the input that caused it.
 */
#include "output/cell_text.h"

#include <gtest/gtest.h>

#include "core/json.h"

namespace wick {
namespace {

TEST(ValueText, ByKindOfValue) {
  struct Case {
    const char* json;
    const char* text;
  };
  // In the raw literals a backslash stays a backslash: R"(a\nb)" as expected text is four
  // characters, while the same letters inside a JSON input are parsed to a line feed. A tab, by
  // contrast, is expected unchanged. The case ",b," shows that commas depend on an element's
  // position, not on whether text came before.
  const Case cases[] = {
      {"null", "-"},
      {"true", "yes"},
      {"false", "no"},
      {"0", "0"},
      {"-12", "-12"},
      {"100.0", "100.0"},
      {"1e16", "1e16"},
      {"0.00001", "0.00001"},
      {R"("")", "-"},
      {R"(" a b ")", " a b "},
      {R"("tab\there")", "tab\there"},
      {"[]", "-"},
      {R"([""])", "-"},
      {R"(["a","","b"])", "a,-,b"},
      {"[1,[2,3],null]", "1,2,3,-"},
      {R"([{"display_name":""},"b",{"display_name":""}])", ",b,"},
      {"{}", "-"},
      {R"({"display_name":"Web","id":1})", "Web"},
      {R"({"display_name":""})", ""},
      {R"({"display_name":5,"a":true})", "a=yes,display_name=5"},
      {R"({"c":[true,false],"a":{"b":1}})", "a=b=1,c=yes,no"},
      {R"({"a":[],"b":{},"c":""})", "a=-,b=-,c=-"},
      // One line whatever the value holds: a line feed is written `\n`, in
      // a string, a display name and a member's name alike.
      {R"("ok\nerror: forged")", R"(ok\nerror: forged)"},
      {R"(["a\nb"])", R"(a\nb)"},
      {R"({"display_name":"a\nb"})", R"(a\nb)"},
      {R"({"k\ney":"v\n"})", R"(k\ney=v\n)"},
  };
  for (const auto& c : cases) EXPECT_EQ(value_text(Json::parse(c.json)), c.text) << c.json;
}

TEST(FieldText, MemberNamesAndPointers) {
  const Json record =
      Json::parse(R"({"name":"web","labels":{"team":"db"},"items":[{"name":"first"}],"a/b":1,"n":null,"e":""})");
  struct Case {
    const char* field;
    const char* text;
  };
  // The member "a/b" is reached both by name and as /a~1b, because only a leading slash makes a
  // pointer and ~1 stands for a slash inside one. An index with a leading zero, such as 00, is not
  // valid in a pointer and reads as absent.
  const Case cases[] = {
      {"name", "web"},
      {"missing", "-"},
      {"n", "-"},
      {"e", "-"},
      {"/labels/team", "db"},
      {"/items/0/name", "first"},
      {"/items/00/name", "-"},
      {"/items/1/name", "-"},
      {"/a~1b", "1"},
      {"a/b", "1"},
      {"/labels/none", "-"},
      {"labels", "team=db"},
  };
  for (const auto& c : cases) EXPECT_EQ(field_text(record, c.field), c.text) << c.field;
  // Looking up a name in something other than an object gives "-" rather than an exception.
  for (const char* not_object : {R"("text")", "5", "[1]"}) {
    EXPECT_EQ(field_text(Json::parse(not_object), "name"), "-") << not_object;
  }
}

// A value made of lines by design (a description) keeps them; anything but
// a non-empty string reads as field_text does.
TEST(FieldLines, KeepsTheLineFeedsOfAString) {
  const Json record = Json::parse(R"({"d":"a\nb","e":"","n":3,"l":["x\ny"]})");
  EXPECT_EQ(field_lines(record, "d"), "a\nb");
  EXPECT_EQ(field_lines(record, "e"), "-");
  EXPECT_EQ(field_lines(record, "n"), "3");
  EXPECT_EQ(field_lines(record, "missing"), "-");
  // The array goes through value_text, so its line feed appears as a backslash and an n, unlike
  // the string in "d".
  EXPECT_EQ(field_lines(record, "l"), "x\\ny");
}

TEST(TimeText, CutsTimestampsToWholeSecondsInUtcForm) {
  struct Case {
    const char* json;
    const char* text;
  };
  const Case cases[] = {
      {R"("2024-05-01T12:34:56.789012+00:00")", "2024-05-01T12:34:56Z"},
      {R"("2024-05-01T12:34:56+02:00")", "2024-05-01T12:34:56Z"},
      {R"("2024-05-01T12:34:56Z")", "2024-05-01T12:34:56Z"},
      {R"("2024-05-01")", "2024-05-01"},
      {R"("2024-05-01 12:34:56.789")", "2024-05-01 12:34:56.789"},
      {"1714566896", "1714566896"},
      {"null", "-"},
      {R"("2024-05-01T12:34:5\u00e9")", "2024-05-01T12:34:5Z"},
  };
  for (const auto& c : cases) {
    Json record = {{"created_at", Json::parse(c.json)}};
    EXPECT_EQ(time_text(record, "created_at"), c.text) << c.json;
  }
  // A missing field gives "-", which is too short to be cut.
  EXPECT_EQ(time_text(Json::object(), "created_at"), "-");
}

TEST(SelectorText, ObjectFormOnOneLine) {
  struct Case {
    const char* json;
    const char* text;
  };
  // {} reads "(all hosts)" here although value_text would give "-". A string, null or an object
  // with other members is no selector and falls back to value_text, hence "other=1".
  const Case cases[] = {
      {"{}", "(all hosts)"},
      {R"({"matchLabels":{"role":"web"}})", R"({"matchLabels":{"role":"web"}})"},
      {R"({"matchExpressions":[{"key":"gpu","operator":"Exists"}]})",
       R"({"matchExpressions":[{"key":"gpu","operator":"Exists"}]})"},
      {R"("role=web")", "role=web"},
      {"null", "-"},
      {R"({"other":1})", "other=1"},
  };
  for (const auto& c : cases) EXPECT_EQ(selector_text(Json::parse(c.json)), c.text) << c.json;
}

}  // namespace
}  // namespace wick
