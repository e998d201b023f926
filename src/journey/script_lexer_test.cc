/*
 * Feeds short scripts to the tokenizer and compares the full result, so an extra token, a wrong
 * kind or a wrong line shows up as well as a missing one. One table holds scripts that give tokens
 * and another those that fail, each row with a name that is printed when it does not match. A last
 * test covers bytes that are not UTF-8.
 */
#include "journey/script_lexer.h"

#include <gtest/gtest.h>

namespace wick {
namespace {

using K = ScriptTokenKind;

// Returns an empty list after a failure, which EXPECT_TRUE has by then recorded, so the other rows
// of a table still run. ASSERT_TRUE cannot be used here, since it needs a function returning void.
std::vector<ScriptToken> lex_ok(std::string_view script) {
  auto result = lex_journey_script(script);
  EXPECT_TRUE(std::holds_alternative<std::vector<ScriptToken>>(result)) << script;
  if (auto* tokens = std::get_if<std::vector<ScriptToken>>(&result)) return *tokens;
  return {};
}

TEST(ScriptLexer, TokensWithTheirKindsTextsAndLines) {
  struct Case {
    const char* name;
    std::string script;
    std::vector<ScriptToken> tokens;
  };
  const Case cases[] = {
      {"empty", "", {}},
      {"identifiers and punctuators",
       "app.click(x);",
       {{K::Identifier, "app", 1},
        {K::Punctuator, ".", 1},
        {K::Identifier, "click", 1},
        {K::Punctuator, "(", 1},
        {K::Identifier, "x", 1},
        {K::Punctuator, ")", 1},
        {K::Punctuator, ";", 1}}},
      {"string escapes decoded", R"('a\n\t\'\\\q' "x")", {{K::String, "a\n\t'\\q", 1}, {K::String, "x", 1}}},
      {"line continuation counts a line", "'a\\\nb' c", {{K::String, "ab", 1}, {K::Identifier, "c", 2}}},
      {"backslash at the end adds itself", "'a\\", {{K::String, "a\\", 1}}},
      {"string ends at the end of the script", "'abc", {{K::String, "abc", 1}}},
      {"only line feeds count lines",
       "a\r\nb\rc\u2028d\ne",
       {{K::Identifier, "a", 1},
        {K::Identifier, "b", 2},
        {K::Identifier, "c", 2},
        {K::Identifier, "d", 2},
        {K::Identifier, "e", 3}}},
      {"block comment counts its lines", "/* a\n b */ c /* open\n", {{K::Identifier, "c", 2}}},
      {"line comment stops at a line feed", "// x y\nz", {{K::Identifier, "z", 2}}},
      {"line comment stops at a carriage return", "// x\rfetch", {{K::Identifier, "fetch", 1}}},
      {"line comment stops at U+2028", "// x\u2028fetch", {{K::Identifier, "fetch", 1}}},
      {"line comment stops at U+2029", "// x\u2029fetch", {{K::Identifier, "fetch", 1}}},
      {"optional chaining", "a?.b", {{K::Identifier, "a", 1}, {K::Punctuator, "?.", 1}, {K::Identifier, "b", 1}}},
      {"conditional before a decimal",
       "a?.5:1",
       {{K::Identifier, "a", 1},
        {K::Punctuator, "?", 1},
        {K::Other, "", 1},
        {K::Punctuator, ":", 1},
        {K::Other, "", 1}}},
      {"numbers with exponent sign split", "1e+5", {{K::Other, "", 1}, {K::Punctuator, "+", 1}, {K::Other, "", 1}}},
      {"leading dot number", ".5", {{K::Other, "", 1}}},
      {"division after an identifier",
       "a / b",
       {{K::Identifier, "a", 1}, {K::Punctuator, "/", 1}, {K::Identifier, "b", 1}}},
      {"division after a closing bracket",
       "(a) / b",
       {{K::Punctuator, "(", 1},
        {K::Identifier, "a", 1},
        {K::Punctuator, ")", 1},
        {K::Punctuator, "/", 1},
        {K::Identifier, "b", 1}}},
      {"regular expression after =",
       "x = /a[/]b\\/c/gi;",
       {{K::Identifier, "x", 1}, {K::Punctuator, "=", 1}, {K::Other, "", 1}, {K::Punctuator, ";", 1}}},
      {"regular expression after return", "return /x/", {{K::Identifier, "return", 1}, {K::Other, "", 1}}},
      {"template with substitutions",
       "`a ${ {b: c} } d\n${e}` f",
       {{K::Other, "", 1},
        {K::Punctuator, "{", 1},
        {K::Identifier, "b", 1},
        {K::Punctuator, ":", 1},
        {K::Identifier, "c", 1},
        {K::Punctuator, "}", 1},
        {K::Other, "", 1},
        {K::Identifier, "e", 2},
        {K::Other, "", 2},
        {K::Identifier, "f", 2}}},
      {"unicode identifiers",
       "café $x _y1",
       {{K::Identifier, "café", 1}, {K::Identifier, "$x", 1}, {K::Identifier, "_y1", 1}}},
      {"operators one character each", "=>", {{K::Punctuator, "=", 1}, {K::Punctuator, ">", 1}}},
      {"closing brace never below zero", "} }", {{K::Punctuator, "}", 1}, {K::Punctuator, "}", 1}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(lex_ok(c.script), c.tokens) << c.name;
  }
}

TEST(ScriptLexer, FailuresCarryTheirLine) {
  struct Case {
    const char* name;
    std::string script;
    ScriptError error;
  };
  const Case cases[] = {
      {"raw line feed in a string", "x\n'a\nb'", {"unterminated string", 2}},
      {"continuation before the raw line feed", "'a\\\nb\nc'", {"unterminated string", 2}},
      {"escaped carriage return then a raw line feed", "'a\\\r\nb'", {"unterminated string", 1}},
      {"template never closed", "a\n`x\ny", {"unterminated template literal", 2}},
      {"template piece after a substitution", "`${a}\nb", {"unterminated template literal", 1}},
      {"regular expression with a line feed", "a++ / 2\nb / 3", {"unterminated regular expression", 1}},
  };
  for (const Case& c : cases) {
    auto result = lex_journey_script(c.script);
    ASSERT_TRUE(std::holds_alternative<ScriptError>(result)) << c.name;
    EXPECT_EQ(std::get<ScriptError>(result), c.error) << c.name;
  }
}

TEST(ScriptLexer, InvalidUtf8ReadsAsReplacementCharacters) {
  // The byte 0xFF cannot occur in UTF-8. Its replacement character is not alphabetic, so it splits
  // a and b into two identifiers with a punctuator between them.
  auto tokens = lex_ok(
      "a\xFF"
      "b");
  // Stops the test here on another count, as the lines below index the second token.
  ASSERT_EQ(tokens.size(), 3u);
  EXPECT_EQ(tokens[1].kind, K::Punctuator);
  EXPECT_EQ(tokens[1].text, "\uFFFD");
}

}  // namespace
}  // namespace wick
