/*
 * Table-driven tests of the target-set reference check, the format parser and the attribute-name
 * check. The two parsers return structured values, so a helper for each flattens its result,
 * success or failure, into one string. A case is then an input beside the text expected from it,
 * and error messages are compared word for word. The name check gives a plain yes or no and is
 * asserted directly at its bounds.
 */
#include "checks/target_set_use.h"

#include <gtest/gtest.h>

#include "core/json.h"

namespace wick {
namespace {

// "absent", "error: <text>", or the reference as targets|where|format text.
std::string use_outcome(const char* json) {
  // The result is a Result inside an optional, so it is tested twice: an empty optional means the
  // value is no reference, a false Result means it is a faulty one.
  auto result = check_target_set_use(Json::parse(json));
  if (!result) return "absent";
  if (!*result) return "error: " + result->error().to_string();
  const TargetSetRef& ref = result->value();
  std::string out = ref.targets + "|";
  for (const WhereCondition& w : ref.where) {
    // The separator keeps the two condition kinds apart: `a=x` compares with the value x, `b~zone`
    // with the label key zone.
    out += w.attribute + (w.label ? "~" : "=") + w.text + ";";
  }
  out += "|";
  for (const FormatPiece& p : ref.format) {
    // Fields stand in braces and literals in quotes, so a literal brace cannot be mistaken for a
    // field, and two adjacent literal pieces would show as two quoted runs instead of one.
    out += p.kind == FormatPiece::Kind::Field ? "{" + p.text + "}" : "'" + p.text + "'";
  }
  return out;
}

// Several cases hold two problems to pin down which one is reported. In `{"targets": 5, "zz": 1}`
// the unknown key wins over the bad value, and with unknown keys b and a the error names a, the
// first in key order and not in written order.
TEST(CheckTargetSetUse, Cases) {
  struct Case {
    const char* name;
    const char* json;
    std::string outcome;
  } cases[] = {
      {"plain value", R"("x")", "absent"},
      {"table without targets", R"({"where": {"a": "b"}, "format": "{x}"})", "absent"},
      {"label reference", R"({"label": "zone"})", "absent"},
      {"default format", R"({"targets": "edge"})", "edge||{address}"},
      {"where in key order", R"({"targets": "edge", "where": {"b": {"label": "zone"}, "a": "x"}})",
       "edge|a=x;b~zone;|{address}"},
      {"format pieces", R"({"targets": "edge", "format": "{address}:{port}"})", "edge||{address}':'{port}"},
      {"unknown key before bad targets", R"({"targets": 5, "zz": 1})",
       "error: unknown key \"zz\" (targets, where, format)"},
      {"first unknown key in order", R"({"targets": "e", "b": 1, "a": 2})",
       "error: unknown key \"a\" (targets, where, format)"},
      {"targets not a name", R"({"targets": "Edge"})", "error: targets names a target set"},
      {"targets not a string", R"({"targets": 1})", "error: targets names a target set"},
      {"where not a table", R"({"targets": "e", "where": "a=b"})", "error: where is a table of attribute = value"},
      {"where entry a number", R"({"targets": "e", "where": {"site": 1}})",
       "error: where.site is a string or { label = \"<key>\" }"},
      {"where label with extra key", R"({"targets": "e", "where": {"s": {"label": "a", "x": 1}}})",
       "error: where.s is a string or { label = \"<key>\" }"},
      {"where label not text", R"({"targets": "e", "where": {"s": {"label": 1}}})",
       "error: where.s is a string or { label = \"<key>\" }"},
      {"format not text", R"({"targets": "e", "format": 1})", "error: format is a string"},
      {"format failure passed on", R"({"targets": "e", "format": "x"})", "error: format \"x\" names no field"},
  };
  for (const auto& c : cases) EXPECT_EQ(use_outcome(c.json), c.outcome) << c.name;
}

std::string format_outcome(std::string_view text) {
  auto result = parse_target_format(text);
  if (!result) return "error: " + result.error().to_string();
  std::string out;
  for (const FormatPiece& p : *result) {
    out += p.kind == FormatPiece::Kind::Field ? "{" + p.text + "}" : "'" + p.text + "'";
  }
  return out;
}

// The longest field name is pinned from both sides: 63 bytes pass and 64 fail. In `x{{y{a}z` the
// escaped brace joins its neighbours, giving the single literal `x{y` before the field.
TEST(ParseTargetFormat, Cases) {
  struct Case {
    const char* name;
    std::string text;
    std::string outcome;
  } cases[] = {
      {"one field", "{address}", "{address}"},
      {"escaped braces around a field", "{{{a}}}", "'{'{a}'}'"},
      {"literal runs joined", "x{{y{a}z", "'x{y'{a}'z'"},
      {"escaped braces only", "{{x}}", "error: format \"{{x}}\" names no field"},
      {"empty text", "", "error: format \"\" names no field"},
      {"single closing brace", "a}", "error: format \"a}\": a single } (write }})"},
      {"unterminated", "{addr", "error: format \"{addr\": unterminated {"},
      {"opening brace at end", "{a}{", "error: format \"{a}{\": unterminated {"},
      {"upper case", "{Addr}", "error: format \"{Addr}\": {Addr} is not a field"},
      {"empty field", "{}", "error: format \"{}\": {} is not a field"},
      {"64-byte name", "{" + std::string(64, 'a') + "}",
       "error: format \"{" + std::string(64, 'a') + "}\": {" + std::string(64, 'a') + "} is not a field"},
      {"63-byte name", "{" + std::string(63, 'a') + "}", "{" + std::string(63, 'a') + "}"},
      {"digit first", "{1a}", "error: format \"{1a}\": {1a} is not a field"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_outcome(c.text), c.outcome) << c.name;
}

TEST(IsValidExtattrName, Cases) {
  EXPECT_TRUE(is_valid_extattr_name("Site Name"));
  // 128 bytes is the last length accepted; the next line tries 129.
  EXPECT_TRUE(is_valid_extattr_name(std::string(128, 'a')));
  EXPECT_FALSE(is_valid_extattr_name(std::string(129, 'a')));
  EXPECT_FALSE(is_valid_extattr_name(""));
  // The last entry is U+0085, a control character that takes two bytes in UTF-8, so a test of
  // single bytes below 0x20 would let it through.
  for (const char* bad : {"a=b", "a~b", "a,b", "a&b", "a\tb", "a\x7f", "a\xc2\x85"}) {
    EXPECT_FALSE(is_valid_extattr_name(bad)) << bad;
  }
}

}  // namespace
}  // namespace wick
