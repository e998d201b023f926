/*
 * Pins the exact text that the writers of single TOML values and keys produce. Each table test
 * runs its cases through one function and compares the output byte for byte, since a change in
 * layout would alter written documents even where the parsed value stays the same. One test goes
 * the other way and feeds the output to toml++, to show that strings with line feeds survive
 * inside inline tables and arrays. The last two tests set apart the two ways of quoting a key.
 */
#include "spec/inline_value.h"

#include <cstdint>
#include <limits>

#include <gtest/gtest.h>
#include <toml++/toml.h>

#include "core/json.h"

namespace wick {
namespace {

// The cases sit on both sides of each switch between plain decimal and exponent form: 0.0001 stays
// plain while 0.00001 becomes 1e-5, and 9999999999999998.0 stays plain while 1e16 does not. Whole
// numbers in plain form keep ".0", because TOML would otherwise read them back as integers.
// Comparing text also tells -0.0 from 0.0, which compare equal as doubles.
TEST(FormatFloat, LayoutAtTheBoundaries) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {1.0, "1.0"},
      {0.5, "0.5"},
      {123.25, "123.25"},
      {0.0001, "0.0001"},
      {0.00001, "1e-5"},
      {1e16, "1e16"},
      {1e15, "1000000000000000.0"},
      {9999999999999998.0, "9999999999999998.0"},
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {-2.5e20, "-2.5e20"},
      {1.5e-7, "1.5e-7"},
      {0.1 + 0.2, "0.30000000000000004"},
      {1.7976931348623157e308, "1.7976931348623157e308"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_float(c.value), c.text) << c.text;
}

// The integer cases are the ends of the unsigned and signed 64-bit ranges, so a detour through
// double or a signed type would show. In c1_control the literal is split before "b" because a hex
// escape takes in each hex digit that follows it.
TEST(WriteInlineValue, Scalars) {
  const struct {
    const char* name;
    Json value;
    const char* text;
  } cases[] = {
      {"null", Json(), "\"\""},
      {"zero", Json(0), "0"},
      {"max_unsigned", Json(std::numeric_limits<std::uint64_t>::max()), "18446744073709551615"},
      {"min_signed", Json(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808"},
      {"float_one", Json(1.0), "1.0"},
      {"true", Json(true), "true"},
      {"tab", Json("a\tb"), "\"a\\tb\""},
      {"escape_char", Json("\x1b[0m"), "\"\\u001B[0m\""},
      {"c1_control",
       Json("a\xc2\x85"
            "b"),
       "\"a\\u0085b\""},
      {"delete", Json("\x7f"), "\"\\u007F\""},
      {"short_escapes", Json("\b\f\"\\"), "\"\\b\\f\\\"\\\\\""},
      {"non_ascii", Json("h\xc3\xa9"), "\"h\xc3\xa9\""},
  };
  for (const auto& c : cases) EXPECT_EQ(write_inline_value(c.value), c.text) << c.name;
}

// An object is normally written in byte order, so "B" precedes "a". Three shapes put their leading
// keys first: param and each go ahead of the rest, even when each stands alone, and targets,
// where, format are ordered that way when targets is a string. With targets = 1 the same keys fall
// back to byte order.
TEST(WriteInlineValue, ArraysAndObjects) {
  const struct {
    const char* name;
    const char* json;
    const char* text;
  } cases[] = {
      {"empty_array", "[]", "[]"},
      {"two_strings", R"(["a", "b"])", R"(["a", "b"])"},
      {"empty_object", "{}", "{}"},
      {"byte_order_upper_first", R"({"b": 1, "B": 2, "a": null})", R"({ B = 2, a = "", b = 1 })"},
      {"quoted_keys", R"({"a.b": 1, "": 2, "x y": 3})", R"({ "" = 2, "a.b" = 1, "x y" = 3 })"},
      {"param_reference", R"({"format": "csv", "each": true, "param": "p"})",
       R"({ param = "p", each = true, format = "csv" })"},
      {"each_alone_orders_too", R"({"z": 1, "each": false})", R"({ each = false, z = 1 })"},
      {"targets_reference", R"({"where": "w", "format": "f", "targets": "t"})",
       R"({ targets = "t", where = "w", format = "f" })"},
      {"targets_not_a_string", R"({"where": "w", "format": "f", "targets": 1})",
       R"({ format = "f", targets = 1, where = "w" })"},
      {"nested", R"({"a": [{"x": 1}], "b": {}})", R"({ a = [{ x = 1 }], b = {} })"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(write_inline_value(Json::parse(c.json)), c.text) << c.name;
  }
}

// A TOML literal string has no escapes, so text that cannot stand in it as is must become a basic
// string: a carriage return, a control character, three single quotes, or a single quote at the
// end that would run into the closing ones. The line feed after the opening quotes is dropped by
// TOML parsers, which is why it can be added without changing the value.
TEST(WriteStringValue, MultiLineLiteralAndItsExceptions) {
  const struct {
    const char* name;
    const char* text;
    const char* written;
  } cases[] = {
      {"one_line", "plain", "\"plain\""},
      {"two_lines", "echo 1\necho 2\n", "'''\necho 1\necho 2\n'''"},
      {"keeps_tabs_and_quotes", "a\t\"b\"\nc", "'''\na\t\"b\"\nc'''"},
      {"crlf", "a\r\nb", "\"a\\r\\nb\""},
      {"three_single_quotes", "a'''\nb", "\"a'''\\nb\""},
      {"ends_with_single_quote", "a\nb'", "\"a\\nb'\""},
      {"c1_control", "a\n\xc2\x80", "\"a\\n\\u0080\""},
      {"delete", "a\n\x7f", "\"a\\n\\u007F\""},
  };
  for (const auto& c : cases) EXPECT_EQ(write_string_value(c.text), c.written) << c.name;
}

TEST(WriteStringValue, MultiLineStringsInsideInlineValuesParseBack) {
  // TOML 1.0 allows no line break between the parts of an inline table, but does allow one inside
  // a multi-line string.
  Json value = Json::parse(R"({"t": {"s": "line 1\nline 2\n", "q": "it's\n"}, "a": ["x\ny", "z"]})");
  std::string text = "v = " + write_inline_value(value) + "\n";
  toml::table parsed;
  ASSERT_NO_THROW(parsed = toml::parse(text)) << text;
  EXPECT_EQ(parsed["v"]["t"]["s"].value<std::string>(), "line 1\nline 2\n");
  EXPECT_EQ(parsed["v"]["t"]["q"].value<std::string>(), "it's\n");
  EXPECT_EQ(parsed["v"]["a"][0].value<std::string>(), "x\ny");
}

TEST(KeyText, BareOrBasicString) {
  const struct {
    const char* key;
    const char* text;
  } cases[] = {
      {"abc-D_9", "abc-D_9"},         {"inputs.cpu", "\"inputs.cpu\""}, {"a b", "\"a b\""}, {"", "\"\""},
      {"h\xc3\xa9", "\"h\xc3\xa9\""}, {"\x1b", "\"\\u001B\""},          {"\b", "\"\\b\""},
  };
  for (const auto& c : cases) EXPECT_EQ(key_text(c.key), c.text) << c.key;
}

TEST(TomlKeyText, BareOrQuotedFormNotTomlEscapes) {
  // ESC and backspace read differently from key_text's basic strings.
  EXPECT_EQ(toml_key_text({"a", "b.c", "", "\x1b", "\b", "x\"y"}),
            (std::vector<std::string>{"a", "\"b.c\"", "\"\"", "\"\\u{1b}\"", "\"\\u{8}\"", "\"x\\\"y\""}));
}

}  // namespace
}  // namespace wick
