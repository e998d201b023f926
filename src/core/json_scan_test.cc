#include "core/json_scan.h"

#include <string>

#include <gtest/gtest.h>

namespace wick {
namespace {

using F = JsonScanFailure;

// Each string starts after its opening quote (offset 1 of `json`); a failure
// stands at the text's end or just past the byte that failed.
TEST(ScanJsonString, DecodesOrRefusesWithThePlaceOfTheFault) {
  struct Case {
    const char* name;
    std::string json;
    F failure;
    std::size_t end;
    std::string text;
    bool escaped;
  };
  const Case cases[] = {
      {"plain, viewed in place", R"("abc" ,)", F::kNone, 5, "abc", false},
      {"empty", R"("")", F::kNone, 2, "", false},
      {"longer than a word", R"("0123456789abcdefghij")", F::kNone, 22, "0123456789abcdefghij", false},
      {"UTF-8 kept", "\"caf\xC3\xA9 \xF0\x9F\x98\x80\"", F::kNone, 12, "caf\xC3\xA9 \xF0\x9F\x98\x80", false},
      {"short escapes", R"("a\"\\\/\b\f\n\r\tz")", F::kNone, 20, "a\"\\/\b\f\n\r\tz", true},
      {"\\u escapes", R"("\u0041\u00e9\u20AC")", F::kNone, 20, "A\xC3\xA9\xE2\x82\xAC", true},
      {"a surrogate pair is one character", R"("\ud83d\ude00!")", F::kNone, 15, "\xF0\x9F\x98\x80!", true},
      {"end inside", R"("abc)", F::kEndOfText, 4},
      {"end after a backslash", R"("a\)", F::kEndOfText, 3},
      {"end inside \\u", R"("\u00)", F::kEndOfText, 5},
      {"end after a high surrogate", R"("\ud83d)", F::kEndOfText, 7},
      {"end between a high surrogate's \\ and u", R"("\ud83d\)", F::kEndOfText, 8},
      {"unknown escape", R"("a\x")", F::kInvalidEscape, 4},
      {"no hex digit", R"("\u00g0")", F::kInvalidEscape, 6},
      {"a low surrogate alone", R"("\udc00")", F::kLoneSurrogate, 7},
      {"a high surrogate before a letter", R"("\ud83dx")", F::kUnpairedHighSurrogate, 8},
      {"a high surrogate before another escape", R"("\ud83d\n")", F::kUnpairedHighSurrogate, 9},
      {"a high surrogate before no low one", R"("\ud83d\u0041")", F::kLoneSurrogate, 13},
      {"a control character", "\"ab\tc\"", F::kControlCharacter, 4},
      {"no UTF-8, judged at the quote", "\"a\xFF\"", F::kInvalidUtf8, 4},
      {"an overlong form", "\"\xC0\xAF\"", F::kInvalidUtf8, 4},
      {"an encoded surrogate", "\"\xED\xA0\x80\"", F::kInvalidUtf8, 5},
      {"a fault before the quote comes first", "\"\xFF\\q\"", F::kInvalidEscape, 4},
  };
  for (const Case& c : cases) {
    std::string decoded = "old";
    const JsonStringScan scan = scan_json_string(c.json, 1, decoded);
    EXPECT_EQ(scan.failure, c.failure) << c.name;
    EXPECT_EQ(scan.end, c.end) << c.name;
    if (c.failure != F::kNone) continue;
    EXPECT_EQ(scan.text, c.text) << c.name;
    EXPECT_EQ(scan.escaped, c.escaped) << c.name;
    EXPECT_EQ(decoded, c.escaped ? c.text : "old") << c.name;
    if (!c.escaped) {
      EXPECT_EQ(scan.text.data(), c.json.data() + 1) << c.name;
    }
  }
}

// Skipping checks the grammar only: what decoding refuses for its meaning
// passes, what breaks the grammar is refused at the same place.
TEST(SkipJsonString, ChecksTheGrammarOnly) {
  struct Case {
    std::string json;
    F failure;
    std::size_t end;
  };
  const Case cases[] = {
      {R"("\udc00")", F::kNone, 8},
      {R"("\ud83dx")", F::kNone, 9},
      {"\"a\xFF\"", F::kNone, 4},
      {R"("a\"b" ,)", F::kNone, 6},
      {R"("a\x")", F::kInvalidEscape, 4},
      {R"("\u00g0")", F::kInvalidEscape, 6},
      {"\"ab\tc\"", F::kControlCharacter, 4},
      {R"("abc)", F::kEndOfText, 4},
  };
  for (const Case& c : cases) {
    const JsonStringScan scan = skip_json_string(c.json, 1);
    EXPECT_EQ(scan.failure, c.failure) << c.json;
    EXPECT_EQ(scan.end, c.end) << c.json;
  }
}

TEST(ScanJsonNumber, FindsTheExtentOrTheByteThatIsNoDigit) {
  struct Case {
    std::string json;
    F failure;
    std::size_t end;
    std::size_t integer_end;
    bool is_float;
  };
  const Case cases[] = {
      {"0", F::kNone, 1, 1, false},
      {"0,", F::kNone, 1, 1, false},
      {"123]", F::kNone, 3, 3, false},
      {"12.50", F::kNone, 5, 2, true},
      {"1e9", F::kNone, 3, 1, true},
      {"0.5E-3x", F::kNone, 6, 1, true},
      {"7e+10", F::kNone, 5, 1, true},
      {"123456789012345678901234567890", F::kNone, 30, 30, false},
      {"", F::kEndOfText, 0},
      {"x", F::kUnexpectedByte, 1},
      {"-1", F::kUnexpectedByte, 1},
      {"01", F::kUnexpectedByte, 2},
      {"1.", F::kEndOfText, 2},
      {"1.x", F::kUnexpectedByte, 3},
      {"1e", F::kEndOfText, 2},
      {"1e+", F::kEndOfText, 3},
      {"1E-x", F::kUnexpectedByte, 4},
      {".5", F::kUnexpectedByte, 1},
  };
  for (const Case& c : cases) {
    const JsonNumberScan scan = scan_json_number(c.json, 0);
    EXPECT_EQ(scan.failure, c.failure) << c.json;
    EXPECT_EQ(scan.end, c.end) << c.json;
    if (c.failure != F::kNone) continue;
    EXPECT_EQ(scan.integer_end, c.integer_end) << c.json;
    EXPECT_EQ(scan.is_float, c.is_float) << c.json;
  }
}

}  // namespace
}  // namespace wick
