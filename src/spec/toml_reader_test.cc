/*
 * Tests read_spec_toml from text to Json value or error. Small builders make texts that sit
 * exactly at a limit or one past it, and tables of cases check the outcome, the error text and
 * whether a line is given. Two tests cover line-ending backslashes in multi-line strings, one
 * against values written by hand and one against Python's tomllib, run as a child process on a
 * temporary file. The last test feeds a header nested so deeply that recursion over the tree would
 * need a very large stack.
 */
#include "spec/toml_reader.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/json.h"
#include "core/unicode.h"

namespace wick {
namespace {

std::string padded_to(std::size_t size) {
  // A comment fills the text up to the wanted size.
  std::string text = "a = 1\n#";
  // The size must be at least 7, the length of the opening; below that the unsigned subtraction
  // wraps around.
  text.append(size - text.size(), 'x');
  return text;
}

// Each segment opens one more table, so dotted_key(3) gives `k.k.k = 1` with the value at depth 3
// under the root's 0.
std::string dotted_key(int parts) {
  std::string key = "k";
  for (int i = 1; i < parts; ++i) key += ".k";
  return key + " = 1\n";
}

// nested_arrays(3) gives `a = [[1]]`: the arrays are at depths 1 and 2 and the number at 3.
// `levels` must be at least 1, or the string length turns negative.
std::string nested_arrays(int levels) {
  // The key itself is one level; each array adds one more.
  return "a = " + std::string(levels - 1, '[') + "1" + std::string(levels - 1, ']') + "\n";
}

std::string many_keys(std::size_t count) {
  // The table `t` is one key of the root; the rest are its members.
  std::string text = "[t]\n";
  // Starting at 1 leaves room for `t` itself: a count of 3 writes `[t]`, `k1` and `k2`.
  for (std::size_t i = 1; i < count; ++i) text += "k" + std::to_string(i) + " = 1\n";
  return text;
}

// `bytes` counts the value alone, without its quotes, as the limit does.
std::string long_string(std::size_t bytes) { return "s = \"" + std::string(bytes, 'x') + "\"\n"; }

struct LimitCase {
  const char* name;
  std::string text;
  const char* error;  // nullptr: accepted
};

TEST(ReadSpecToml, LimitsAtAndPastEachBound) {
  // The bounds are spelled out as numbers instead of taken from the constants, so changing a limit
  // in the header makes this test fail.
  const LimitCase cases[] = {
      {"text_of_1_mib", padded_to(1048576), nullptr},
      {"text_one_byte_over", padded_to(1048577), "file is 1048577 bytes, the limit is 1048576"},
      {"dotted_key_depth_32", dotted_key(32), nullptr},
      {"dotted_key_depth_33", dotted_key(33), "nesting deeper than 32"},
      {"array_depth_32", nested_arrays(32), nullptr},
      {"array_depth_33", nested_arrays(33), "nesting deeper than 32"},
      {"keys_10000", many_keys(10000), nullptr},
      {"keys_10001", many_keys(10001), "more than 10000 keys"},
      {"string_of_256_kib", long_string(262144), nullptr},
      {"string_one_byte_over", long_string(262145), "string of 262145 bytes, the limit is 262144"},
      {"long_key_not_measured", "\"" + std::string(300000, 'k') + "\" = 1\n", nullptr},
      {"nan", "x = nan\n", "nan and inf are not allowed"},
      {"plus_inf", "x = +inf\n", "nan and inf are not allowed"},
      {"minus_inf", "x = -inf\n", "nan and inf are not allowed"},
      {"local_date", "x = 1979-05-27\n", "datetime 1979-05-27 is not supported; quote it as a string"},
      {"offset_date_time", "x = 1979-05-27 07:32:00Z\n",
       "datetime 1979-05-27T07:32:00Z is not supported; quote it as a string"},
      {"date_time_with_fraction_and_offset", "x = 1979-05-27T00:32:00.999000-07:30\n",
       "datetime 1979-05-27T00:32:00.999-07:30 is not supported; quote it as a string"},
      {"local_time", "x = [07:32:00]\n", "datetime 07:32:00 is not supported; quote it as a string"},
      {"date_in_a_string", "x = \"1979-05-27\"\n", nullptr},
      {"first_failure_in_key_order", "b = nan\na = 1979-05-27\n",
       "datetime 1979-05-27 is not supported; quote it as a string"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto result = read_spec_toml(c.text);
    if (c.error == nullptr) {
      // The streamed text is evaluated only if the assertion fails, so error() is not called on a
      // good result.
      ASSERT_TRUE(result.ok()) << result.error().to_string();
      EXPECT_TRUE(result->is_object());
      continue;
    }
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().to_string(), c.error);
    const auto* cause = result.error().cause<SpecTomlError>();
    ASSERT_NE(cause, nullptr);
    // These texts are all valid TOML, refused for their size or their values, and only a syntax
    // error carries a line.
    EXPECT_FALSE(cause->line().has_value());
  }
}

TEST(ReadSpecToml, ConvertsValues) {
  auto result = read_spec_toml(
      "neg = -1\npos = 1\nf = 1.5\nb = true\ns = \"x\"\narr = [1, \"a\"]\n"
      "t = { z = 1, a = 2 }\n[[items]]\nn = 1\n[[items]]\nn = 2\n");
  ASSERT_TRUE(result.ok());
  const Json& v = *result;
  // An unsigned number also counts as an integer, so the second check is what proves that -1 is
  // stored as signed.
  EXPECT_TRUE(v["neg"].is_number_integer() && !v["neg"].is_number_unsigned());
  EXPECT_EQ(v["neg"].get<std::int64_t>(), -1);
  EXPECT_TRUE(v["pos"].is_number_unsigned());
  EXPECT_TRUE(v["f"].is_number_float());
  EXPECT_EQ(v["b"], true);
  EXPECT_EQ(v["arr"], Json::parse(R"([1, "a"])"));
  // The text has `z` before `a`; the object lists its keys sorted.
  EXPECT_EQ(v["t"].begin().key(), "a");
  EXPECT_EQ(v["items"], Json::parse(R"([{"n": 1}, {"n": 2}])"));
}

TEST(ReadSpecToml, EmptyTextIsAnEmptyTable) {
  auto result = read_spec_toml("");
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(*result, Json::object());
}

TEST(ReadSpecToml, SyntaxErrorsCarryTheLine) {
  struct Case {
    const char* name;
    const char* text;
    std::uint32_t line;
  } cases[] = {
      {"first_line", "a = \n", 1},
      {"after_third_line_feed", "a = 1\nb = 2\nc = 3\nd = = 4\n", 4},
      {"duplicate_key", "a = 1\na = 2\n", 2},
      {"crlf_lines", "a = 1\r\nb = 2\r\nc =\r\n", 3},
      {"end_of_text_after_line_feed", "a = [1,\n2\n", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto result = read_spec_toml(c.text);
    ASSERT_FALSE(result.ok());
    const auto* cause = result.error().cause<SpecTomlError>();
    ASSERT_NE(cause, nullptr);
    // An empty optional equals no number, so a missing line fails here as well.
    EXPECT_EQ(cause->line(), c.line);
    // The line is given by line() alone; the message must not repeat it.
    EXPECT_EQ(cause->message().find("line"), std::string::npos) << cause->message();
  }
}

// U+00A0, U+FEFF, U+200B, U+2003, U+3000, U+180E in UTF-8.
constexpr const char* kNbsp = "\xC2\xA0";
constexpr const char* kBom = "\xEF\xBB\xBF";
constexpr const char* kZeroWidthSpace = "\xE2\x80\x8B";
constexpr const char* kEmSpace = "\xE2\x80\x83";
constexpr const char* kIdeographicSpace = "\xE3\x80\x80";
constexpr const char* kMongolianVowelSeparator = "\xE1\xA0\x8E";

// A line-ending backslash trims spaces, tabs and newlines only; what comes
// after them is the value's, whatever the character.
TEST(ReadSpecToml, LineEndingBackslashTrimsOnlyTomlWhiteSpace) {
  const std::string nbsp = kNbsp;
  struct Case {
    std::string name;
    std::string text;
    Json want;  // the value of `a`
  };
  std::vector<Case> cases;
  const std::pair<const char*, const char*> blanks[] = {{"U+00A0", kNbsp},
                                                        {"U+FEFF", kBom},
                                                        {"U+200B", kZeroWidthSpace},
                                                        {"U+2003", kEmSpace},
                                                        {"U+3000", kIdeographicSpace},
                                                        {"U+180E", kMongolianVowelSeparator}};
  // One case per character. In the TOML text the C++ `\\\n` is a backslash and a line feed; both
  // go, and the character after them stays in the value.
  for (const auto& [name, blank] : blanks) {
    cases.push_back({std::string(name) + " after the line feed", "a = \"\"\"x\\\n" + std::string(blank) + "y\"\"\"\n",
                     "x" + std::string(blank) + "y"});
  }
  // In the expected values, a CR LF kept inside a string reads as a single line feed, and of four
  // quotes at the end the first belongs to the value while the other three close it.
  const std::vector<Case> more = {
      {"after spaces, tabs and empty lines", "a = \"\"\"x\\  \n \n\t" + nbsp + "y\"\"\"", "x" + nbsp + "y"},
      {"CR LF, and the line feed after it kept", "a = \"\"\"x\\\r\n" + nbsp + "\r\ny\"\"\"", "x" + nbsp + "\ny"},
      {"two of them", "a = \"\"\"x\\\n" + nbsp + nbsp + "y\"\"\"", "x" + nbsp + nbsp + "y"},
      {"right before the closing quotes", "a = \"\"\"x\\\n" + std::string(kBom) + "\"\"\"", "x" + std::string(kBom)},
      {"before a quote that is the value's", "a = \"\"\"x\\\n" + nbsp + "\"\"\"\"", "x" + nbsp + "\""},
      {"at each of several backslashes",
       "a = \"\"\"x\\\n" + nbsp + "y\\\n   " + std::string(kIdeographicSpace) + "z\\\n  w\"\"\"",
       "x" + nbsp + "y" + std::string(kIdeographicSpace) + "zw"},
      {"a letter after the blanks", "a = \"\"\"x\\\n \xC3\xA9y\"\"\"", "x\xC3\xA9y"},
      {"an escaped backslash ends no line", "a = \"\"\"x\\\\\n" + nbsp + "y\"\"\"", "x\\\n" + nbsp + "y"},
      {"an escape after the blanks", "a = \"\"\"x\\\n  \\u00a0y\"\"\"", "x" + nbsp + "y"},
      {"literal strings keep their backslash", "a = '''x\\\n" + nbsp + "y'''", "x\\\n" + nbsp + "y"},
      {"in an array", "a = [\"\"\"x\\\n" + std::string(kEmSpace) + "y\"\"\", \"\"\"p\\\n q\"\"\"]",
       Json::array({"x" + std::string(kEmSpace) + "y", "pq"})},
      {"after a byte-order mark and other characters on the line",
       std::string(kBom) + "a = { \"\xC3\xA9\" = \"\xC3\xBC\", b = \"\"\"x\\\n" + nbsp + "y\"\"\" }",
       Json::object({{"b", "x" + nbsp + "y"}, {"\xC3\xA9", "\xC3\xBC"}})},
  };
  cases.insert(cases.end(), more.begin(), more.end());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto result = read_spec_toml(c.text);
    ASSERT_TRUE(result.ok()) << result.error().to_string();
    EXPECT_EQ((*result)["a"], c.want);
  }

  // An error after such a string keeps the parser's line.
  auto broken = read_spec_toml("a = \"\"\"x\\\n" + nbsp + "y\"\"\"\nb = = 1\n");
  ASSERT_FALSE(broken.ok());
  ASSERT_NE(broken.error().cause<SpecTomlError>(), nullptr);
  EXPECT_EQ(broken.error().cause<SpecTomlError>()->line(), 3u);
}

// Multi-line strings with a line-ending backslash next to characters of
// every kind, against Python's tomllib: the same verdict and the same value.
TEST(ReadSpecToml, LineEndingBackslashAgreesWithPythonTomllib) {
  if (std::system("python3 -c 'import tomllib' >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3 with tomllib is needed";
  // None of these is a space, a tab or a line feed, so none may be trimmed, though several are
  // blanks in Unicode. The last three are a letter, an ideograph and an emoji.
  const char32_t characters[] = {0xA0,   0x1680, 0x180E, 0x2000, 0x2003, 0x200A, 0x200B, 0x2028, 0x2029,
                                 0x202F, 0x205F, 0x2060, 0x3000, 0xFEFF, 0x85,   0xE9,   0x4E00, 0x1F600};
  // `{}` marks where the character goes; 15 layouts with 18 characters make 270 texts. Some must
  // be refused, such as a backslash followed directly by the character, which is no valid escape.
  const std::vector<std::string> layouts = {"\\\n{}y",      "\\  \n \n\t{}y", "\\\r\n{}\ny",   "\\{}\ny",
                                            "\\ {}\ny",     "x{}\\\ny",       "\\\n{}{}y",     "\\\n{}\"\"",
                                            "\\\n{}\\\n y", "\\\n\n{}",       "\\\\\n{}y",     "\\\n\\\n{}",
                                            "\\\n \t{}",    "\\\n{}\\u00e9",  "\\\n{}\"\\\n{}"};
  std::vector<std::string> texts;
  for (char32_t code : characters) {
    std::string character;
    append_utf8(character, code);
    for (std::string layout : layouts) {
      // Ends because no inserted character contains `{}`, so each pass leaves one mark fewer.
      for (std::size_t at; (at = layout.find("{}")) != std::string::npos;) layout.replace(at, 2, character);
      texts.push_back("a = \"\"\"x" + layout + "\"\"\"\n");
    }
  }

  // The process id keeps test runs going on at the same time from sharing a file.
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("wick-toml-" + std::to_string(::getpid()) + ".bin");
  {
    // The enclosing block closes the stream, so the file is fully written before Python opens it.
    // Binary mode keeps each CR LF as it is, and a zero byte can separate texts because none of
    // them contains one.
    std::ofstream out(file, std::ios::binary);
    for (const std::string& text : texts) out << text << '\0';
  }
  // One line per text: the value as JSON, or "refused".
  const std::string script =
      "import json, sys, tomllib\n"
      "for text in open(sys.argv[1], 'rb').read().decode().split(chr(0))[:-1]:\n"
      "    try: print(json.dumps(tomllib.loads(text)['a']))\n"
      "    except tomllib.TOMLDecodeError: print('refused')\n";
  std::string output;
  // The shell gets the script between double quotes, so the script must hold no double quote,
  // dollar sign or backtick. If Python fails, the output falls short and the count check below
  // reports it.
  if (FILE* pipe = popen(("python3 -c \"" + script + "\" '" + file.string() + "'").c_str(), "r")) {
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
    pclose(pipe);
  }
  // Removed before the first assertion, so a failing test leaves no file behind.
  std::filesystem::remove(file);
  std::istringstream lines(output);
  std::vector<std::string> verdicts;
  // One line per verdict works because json.dumps escapes line feeds inside a value.
  for (std::string line; std::getline(lines, line);) verdicts.push_back(line);
  // Verdicts and texts are paired by index below, so their counts have to match first.
  ASSERT_EQ(verdicts.size(), texts.size()) << output.substr(0, 500);

  for (std::size_t i = 0; i < texts.size(); ++i) {
    SCOPED_TRACE(Json(texts[i]).dump());
    auto ours = read_spec_toml(texts[i]);
    // A value cannot be mistaken for this word, as a JSON string is printed with its quotes.
    if (verdicts[i] == "refused") {
      EXPECT_FALSE(ours.ok()) << ours->dump();
    } else {
      ASSERT_TRUE(ours.ok()) << ours.error().to_string();
      EXPECT_EQ((*ours)["a"], Json::parse(verdicts[i]));
    }
  }
}

TEST(ReadSpecToml, DeepHeaderEndsInACleanError) {
  // Half a million dotted segments: the parser builds a tree that deep.
  std::string header = "[" + std::string(524286 * 2, '.') + "a]\n";
  // Turns every other dot into a segment: `[a.a.a` and so on, up to the final `a`.
  for (std::size_t i = 1; i < header.size() - 3; i += 2) header[i] = 'a';
  // The header is 1 + 1048572 + 3 = 1048576 bytes, exactly the limit. One byte more and the size
  // check would refuse it before the parser ran.
  ASSERT_LE(header.size(), kSpecTextLimit);
  auto result = read_spec_toml(header);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().to_string(), "nesting deeper than 32");

  // The same depth with a syntax error after it.
  auto broken = read_spec_toml(header.substr(0, header.size() - 50000) + "]\n=\n");
  // The cut falls right after an `a`, so the header closes properly and the lone `=` is the error.
  // Here the half-built tree is freed inside the parser as its exception unwinds, not by
  // dismantle.
  ASSERT_FALSE(broken.ok());
  EXPECT_NE(broken.error().cause<SpecTomlError>(), nullptr);
}

}  // namespace
}  // namespace wick
