#include "core/json.h"
#include "spec/toml_reader.h"

#include <string>

#include <gtest/gtest.h>

namespace wick {
namespace {

std::string padded_to(std::size_t size) {
  // A comment fills the text up to the wanted size.
  std::string text = "a = 1\n#";
  text.append(size - text.size(), 'x');
  return text;
}

std::string dotted_key(int parts) {
  std::string key = "k";
  for (int i = 1; i < parts; ++i) key += ".k";
  return key + " = 1\n";
}

std::string nested_arrays(int levels) {
  // The key itself is one level; each array adds one more.
  return "a = " + std::string(levels - 1, '[') + "1" + std::string(levels - 1, ']') + "\n";
}

std::string many_keys(std::size_t count) {
  // The table `t` is one key of the root; the rest are its members.
  std::string text = "[t]\n";
  for (std::size_t i = 1; i < count; ++i) text += "k" + std::to_string(i) + " = 1\n";
  return text;
}

std::string long_string(std::size_t bytes) { return "s = \"" + std::string(bytes, 'x') + "\"\n"; }

struct LimitCase {
  const char* name;
  std::string text;
  const char* error;  // nullptr: accepted
};

TEST(ReadSpecToml, LimitsAtAndPastEachBound) {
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
      {"local_date", "x = 1979-05-27\n",
       "datetime 1979-05-27 is not supported; quote it as a string"},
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
      ASSERT_TRUE(result.ok()) << result.error().to_string();
      EXPECT_TRUE(result->is_object());
      continue;
    }
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().to_string(), c.error);
    const auto* cause = result.error().cause<SpecTomlError>();
    ASSERT_NE(cause, nullptr);
    EXPECT_FALSE(cause->line().has_value());
  }
}

TEST(ReadSpecToml, ConvertsValues) {
  auto result = read_spec_toml(
      "neg = -1\npos = 1\nf = 1.5\nb = true\ns = \"x\"\narr = [1, \"a\"]\n"
      "t = { z = 1, a = 2 }\n[[items]]\nn = 1\n[[items]]\nn = 2\n");
  ASSERT_TRUE(result.ok());
  const Json& v = *result;
  EXPECT_TRUE(v["neg"].is_number_integer() && !v["neg"].is_number_unsigned());
  EXPECT_EQ(v["neg"].get<std::int64_t>(), -1);
  EXPECT_TRUE(v["pos"].is_number_unsigned());
  EXPECT_TRUE(v["f"].is_number_float());
  EXPECT_EQ(v["b"], true);
  EXPECT_EQ(v["arr"], Json::parse(R"([1, "a"])"));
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
    EXPECT_EQ(cause->line(), c.line);
    EXPECT_EQ(cause->message().find("line"), std::string::npos) << cause->message();
  }
}

TEST(ReadSpecToml, DeepHeaderEndsInACleanError) {
  // Half a million dotted segments: the parser builds a tree that deep.
  std::string header = "[" + std::string(524286 * 2, '.') + "a]\n";
  for (std::size_t i = 1; i < header.size() - 3; i += 2) header[i] = 'a';
  ASSERT_LE(header.size(), kSpecTextLimit);
  auto result = read_spec_toml(header);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().to_string(), "nesting deeper than 32");

  // The same depth with a syntax error after it.
  auto broken = read_spec_toml(header.substr(0, header.size() - 50000) + "]\n=\n");
  ASSERT_FALSE(broken.ok());
  EXPECT_NE(broken.error().cause<SpecTomlError>(), nullptr);
}

}  // namespace
}  // namespace wick
