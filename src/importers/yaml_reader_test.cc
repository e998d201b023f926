#include "core/json.h"
#include "importers/yaml_reader.h"

#include <gtest/gtest.h>

#include <string>

#include "core/testing/nested_json.h"

namespace wick {
namespace {

TEST(ReadYaml, CoreSchemaTyping) {
  struct Case {
    const char* name;
    std::string yaml;
    const char* want;  // the value of key v, as JSON
  };
  const Case cases[] = {
      {"decimal integer", "v: 42", "42"},
      {"negative integer", "v: -17", "-17"},
      {"octal", "v: 0o17", "15"},
      {"hex", "v: 0x1F", "31"},
      {"float", "v: 2.5", "2.5"},
      {"exponent", "v: 1e3", "1000.0"},
      {"leading zero stays text", "v: 0755", "\"0755\""},
      {"leading zero float stays text", "v: 007.5", "\"007.5\""},
      {"zero", "v: 0", "0"},
      {"zero float", "v: 0.5", "0.5"},
      {"true", "v: true", "true"},
      {"capital False", "v: False", "false"},
      {"yes stays text", "v: yes", "\"yes\""},
      {"off stays text", "v: off", "\"off\""},
      {"tilde is null", "v: ~", "null"},
      {"empty is null", "v:", "null"},
      {"quoted number is text", "v: \"42\"", "\"42\""},
      {"single-quoted true is text", "v: 'true'", "\"true\""},
      {"str tag", "v: !!str 42", "\"42\""},
      {"duration text", "v: 10s", "\"10s\""},
      {"block scalar", "v: |\n  a\n  b\n", "\"a\\nb\\n\""},
      {"sequence", "v: [1, a, null]", "[1, \"a\", null]"},
      {"anchor and alias", "a: &x {k: 1}\nv: *x", "{\"k\": 1}"},
      {"largest u64", "v: 18446744073709551615", "18446744073709551615"},
      {"smallest i64", "v: -9223372036854775808", "-9223372036854775808"},
  };
  for (const auto& c : cases) {
    auto got = read_yaml(c.yaml);
    ASSERT_TRUE(got) << c.name << ": " << got.error().to_string();
    EXPECT_EQ((*got)["v"], Json::parse(c.want)) << c.name;
  }
}

TEST(ReadYaml, KeysBecomeText) {
  auto got = read_yaml("5: a\ntrue: b\n0x1F: c\n");
  ASSERT_TRUE(got) << got.error().to_string();
  EXPECT_EQ(*got, Json::parse(R"({"5":"a","true":"b","0x1F":"c"})"));
}

TEST(ReadYaml, EmptyTextIsNull) {
  for (const char* text : {"", "# only a comment\n"}) {
    auto got = read_yaml(text);
    ASSERT_TRUE(got) << text;
    EXPECT_TRUE(got->is_null()) << text;
  }
}

std::string alias_bomb() {
  std::string text = "a0: [x, x, x, x, x, x, x, x, x, x]\n";
  for (int i = 1; i <= 8; ++i) {
    std::string prev = "*a" + std::to_string(i - 1);
    text += "a" + std::to_string(i) + ": &a" + std::to_string(i) + " [" ;
    for (int j = 0; j < 10; ++j) text += (j ? ", " : "") + prev;
    text += "]\n";
  }
  // Anchor the first level too.
  text.replace(0, 4, "a0: &a0 ");
  return text;
}

TEST(ReadYaml, Refusals) {
  struct Case {
    const char* name;
    std::string yaml;
    std::string want;  // a part of the error text
  };
  const Case cases[] = {
      {"duplicate key", "a: 1\nb: 2\na: 3\n", "line 3, column 1: duplicate key \"a\""},
      {"several documents", "a: 1\n---\nb: 2\n", "line 3, column 1: several documents; one is expected"},
      {"a lone comma, on which the YAML library's own loader never ends", ",\n", "several documents"},
      {"a comma before a mapping", ", type: log\n  paths: [/x]\n", "several documents"},
      {"a comma after a document", "\"x\"\n  , y", "line 2, column 3: several documents"},
      {"a comma before a carriage return", ",\r$>", "several documents"},
      {"infinity", "v: .inf", ".inf has no JSON form"},
      {"negative infinity", "v: -.Inf", "-.Inf has no JSON form"},
      {"not a number", "v: .nan", ".nan has no JSON form"},
      {"mapping key", "? [a, b]\n: 1\n", "a mapping key is not a scalar"},
      {"integer too large", "v: 99999999999999999999", "integer out of range"},
      {"syntax", "a: [1, 2\n", "line "},
      {"not UTF-8", "a: \xff\xfe\n", "not valid UTF-8"},
      {"deep nesting", "v: " + nested_arrays(200), "nested deeper than 128 levels"},
      {"alias bomb", alias_bomb(), "nodes once aliases are expanded"},
  };
  for (const auto& c : cases) {
    auto got = read_yaml(c.yaml);
    ASSERT_FALSE(got) << c.name;
    EXPECT_NE(got.error().to_string().find(c.want), std::string::npos) << c.name << ": " << got.error().to_string();
  }
}

TEST(ReadYaml, VeryDeepNestingIsRefusedWithoutExhaustingTheStack) {
  auto got = read_yaml("v: " + nested_arrays(100000));
  EXPECT_FALSE(got);
}

}  // namespace
}  // namespace wick
