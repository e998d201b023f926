/*
 * Pins what the string and number scans return for a given JSON text: the kind of failure, the
 * offset where the scan stops and, on success, the token's text or extent. The rows go from short
 * strings around each kind of failure to the skipping scan, then one special byte moved across
 * forty places, then numbers. In the moving-byte test both string scans read the same input, so
 * their stopping places are held together where the grammar decides. Offsets are literals counted
 * from 0 at the opening quote, so a changed row needs its `end` counted again.
 */
#include "core/json_scan.h"

#include <string>

#include <gtest/gtest.h>

namespace wick {
namespace {

using F = JsonScanFailure;

// Each string starts after its opening quote (offset 1 of `json`); a failure
// stands at the text's end or just past the byte that failed.
TEST(ScanJsonString, DecodesOrRefusesWithThePlaceOfTheFault) {
  // Failure rows give four values only, which leaves `text` empty and `escaped` false; the loop
  // compares neither for them.
  struct Case {
    const char* name;
    std::string json;
    F failure;
    // In bytes of the JSON text, opening quote included: `"abc" ,` has its closing quote at 4 and
    // so ends at 5.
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
    // Not empty at the start, so the check on `decoded` below can tell a buffer left alone from
    // one that was cleared.
    std::string decoded = "old";
    const JsonStringScan scan = scan_json_string(c.json, 1, decoded);
    EXPECT_EQ(scan.failure, c.failure) << c.name;
    EXPECT_EQ(scan.end, c.end) << c.name;
    if (c.failure != F::kNone) continue;
    EXPECT_EQ(scan.text, c.text) << c.name;
    EXPECT_EQ(scan.escaped, c.escaped) << c.name;
    EXPECT_EQ(decoded, c.escaped ? c.text : "old") << c.name;
    // Compares the address as well as the text: without an escape the view must point into
    // `c.json` itself, just past the opening quote, and so lives no longer than that text.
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
      {R"("\udc00")", F::kNone, 8},           {R"("\ud83dx")", F::kNone, 9},      {"\"a\xFF\"", F::kNone, 4},
      {R"("a\"b" ,)", F::kNone, 6},           {R"("a\x")", F::kInvalidEscape, 4}, {R"("\u00g0")", F::kInvalidEscape, 6},
      {"\"ab\tc\"", F::kControlCharacter, 4}, {R"("abc)", F::kEndOfText, 4},
  };
  for (const Case& c : cases) {
    const JsonStringScan scan = skip_json_string(c.json, 1);
    EXPECT_EQ(scan.failure, c.failure) << c.json;
    EXPECT_EQ(scan.end, c.end) << c.json;
  }
}

// Past the first bytes the scans read eight bytes at a time: each kind of
// byte that ends or spoils a plain run, and its look-alikes that do not, at
// every place of a word and past the byte-by-byte start.
TEST(ScanJsonString, EachKindOfByteAtEachPlaceOfAWord) {
  // kBadUtf8 is the one outcome on which the two scans differ: decoding fails, skipping passes.
  enum class Outcome { kPlain, kControl, kEnds, kEscape, kBadUtf8 };
  struct Kind {
    const char* name;
    std::string bytes;
    Outcome outcome;
  };
  // The second bytes of C2 9F and C2 A2 are 0x1F and 0x22 with the high bit set; a word test that
  // ignored that bit would take them for a control character and a quote. The NUL needs its
  // explicit length, since a plain literal would end at it and give an empty string.
  const Kind kinds[] = {
      {"0x1F, the last control character", "\x1F", Outcome::kControl},
      {"0x00", std::string(1, '\0'), Outcome::kControl},
      {"0x01", "\x01", Outcome::kControl},
      {"a tab", "\t", Outcome::kControl},
      {"a space, the first plain byte", " ", Outcome::kPlain},
      {"0x7F is no control character in JSON", "\x7F", Outcome::kPlain},
      {"a quote", "\"", Outcome::kEnds},
      {"a backslash", "\\n", Outcome::kEscape},
      {"U+009F: 0x1F with the high bit", "\xC2\x9F", Outcome::kPlain},
      {"U+00A2: a quote with the high bit", "\xC2\xA2", Outcome::kPlain},
      {"U+00DC: a backslash with the high bit", "\xC3\x9C", Outcome::kPlain},
      {"a three-byte character", "\xE2\x82\xAC", Outcome::kPlain},
      {"a lead byte without its continuation", "\xC3", Outcome::kBadUtf8},
      {"0xFF", "\xFF", Outcome::kBadUtf8},
  };
  // Long enough that the text runs past the 16 bytes read one by one even when the tested byte
  // comes first. In the quote row it lies after the string's end and must stay out of `text`.
  const std::string tail(20, 'z');
  for (const Kind& k : kinds) {
    // Places 0 to 15 fall in the byte-by-byte start; 16 to 39 are 24 more, three words of eight.
    for (std::size_t before = 0; before < 40; ++before) {
      const std::string head(before, 'a');
      const std::string json = "\"" + head + k.bytes + tail + "\"";
      const std::size_t at = 1 + before;  // the byte's place
      const std::string where = std::string(k.name) + " after " + std::to_string(before) + " bytes";
      std::string decoded;
      const JsonStringScan scan = scan_json_string(json, 1, decoded);
      const JsonStringScan skip = skip_json_string(json, 1);
      switch (k.outcome) {
        case Outcome::kPlain:
          EXPECT_EQ(scan.failure, F::kNone) << where;
          EXPECT_EQ(scan.text, head + k.bytes + tail) << where;
          EXPECT_EQ(skip.end, json.size()) << where;
          break;
        case Outcome::kControl:
          EXPECT_EQ(scan.failure, F::kControlCharacter) << where;
          EXPECT_EQ(scan.end, at + 1) << where;
          EXPECT_EQ(skip.failure, F::kControlCharacter) << where;
          EXPECT_EQ(skip.end, at + 1) << where;
          break;
        case Outcome::kEnds:
          EXPECT_EQ(scan.failure, F::kNone) << where;
          EXPECT_EQ(scan.text, head) << where;
          EXPECT_EQ(skip.end, at + 1) << where;
          break;
        case Outcome::kEscape:
          EXPECT_EQ(scan.failure, F::kNone) << where;
          EXPECT_EQ(scan.text, head + "\n" + tail) << where;
          EXPECT_EQ(skip.end, json.size()) << where;
          break;
        case Outcome::kBadUtf8:
          EXPECT_EQ(scan.failure, F::kInvalidUtf8) << where;
          EXPECT_EQ(skip.failure, F::kNone) << where;
          break;
      }
      // Bad UTF-8 shares the end of a good string, because it is judged at the closing quote, the
      // last byte of `json`.
      EXPECT_EQ(scan.end, k.outcome == Outcome::kEnds || k.outcome == Outcome::kControl ? at + 1 : json.size())
          << where;
    }
  }
}

// The scan stops at the first byte that cannot continue the number and leaves it to the caller:
// `0.5E-3x` ends at 6, with its integer part ending at 1. A digit after a leading zero is refused
// instead, so `01` fails at 2, and a minus sign fails at 1 since the scan expects a digit first.
TEST(ScanJsonNumber, FindsTheExtentOrTheByteThatIsNoDigit) {
  struct Case {
    std::string json;
    F failure;
    std::size_t end;
    std::size_t integer_end;
    bool is_float;
  };
  // The thirty-digit row fits no built-in integer type and still passes: only the extent is
  // measured, no value is computed.
  const Case cases[] = {
      {"0", F::kNone, 1, 1, false},    {"0,", F::kNone, 1, 1, false},
      {"123]", F::kNone, 3, 3, false}, {"12.50", F::kNone, 5, 2, true},
      {"1e9", F::kNone, 3, 1, true},   {"0.5E-3x", F::kNone, 6, 1, true},
      {"7e+10", F::kNone, 5, 1, true}, {"123456789012345678901234567890", F::kNone, 30, 30, false},
      {"", F::kEndOfText, 0},          {"x", F::kUnexpectedByte, 1},
      {"-1", F::kUnexpectedByte, 1},   {"01", F::kUnexpectedByte, 2},
      {"1.", F::kEndOfText, 2},        {"1.x", F::kUnexpectedByte, 3},
      {"1e", F::kEndOfText, 2},        {"1e+", F::kEndOfText, 3},
      {"1E-x", F::kUnexpectedByte, 4}, {".5", F::kUnexpectedByte, 1},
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
