// The plain scalar forms on which YAML loaders part ways, with the value each
// loader the importers follow gives: Vector (YAML 1.2 core), the Beats (a
// YAML 1.1 loader in Go) and Puppet's Hiera (a YAML 1.1 loader in Ruby).
// "?" marks a form kept as text with a note, where the loader's versions or
// documentation leave the value open; "x" a form kept as text with a note
// that the agent refuses to use the value it reads; "!" a form that is
// refused; "~" and a
// value one the loader reads as that value, which is not the one written,
// with a note that says so; "#" and a text one the loader reads as a value a
// spec file cannot hold, carried for the import to refuse, the text saying
// what it is as the refusal does.
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "core/json.h"
#include "importers/unwritable_values.h"
#include "importers/yaml_reader.h"

namespace wick {
namespace {

struct Form {
  const char* text;    // the plain scalar as written
  const char* vector;  // the value as JSON, or "?" / "!"
  const char* beats;
  const char* puppet;
};

// clang-format off
const Form kForms[] = {
    // text          Vector (1.2)        Beats (1.1, Go)          Puppet (1.1, Ruby)
    {"true",         "true",             "true",                  "true"},
    {"False",        "false",            "false",                 "false"},
    {"tRUE",         "\"tRUE\"",         "\"tRUE\"",              "true"},
    {"yes",          "\"yes\"",          "true",                  "true"},
    {"Yes",          "\"Yes\"",          "true",                  "true"},
    {"YES",          "\"YES\"",          "true",                  "true"},
    {"yEs",          "\"yEs\"",          "\"yEs\"",               "true"},
    {"no",           "\"no\"",           "false",                 "false"},
    {"NO",           "\"NO\"",           "false",                 "false"},
    {"on",           "\"on\"",           "true",                  "true"},
    {"ON",           "\"ON\"",           "true",                  "true"},
    {"off",          "\"off\"",          "false",                 "false"},
    {"Off",          "\"Off\"",          "false",                 "false"},
    {"y",            "\"y\"",            "true",                  "\"y\""},
    {"Y",            "\"Y\"",            "true",                  "\"Y\""},
    {"n",            "\"n\"",            "false",                 "\"n\""},
    {"N",            "\"N\"",            "false",                 "\"N\""},
    {"null",         "null",             "null",                  "null"},
    {"~",            "null",             "null",                  "null"},
    {"nULL",         "\"nULL\"",         "\"nULL\"",              "null"},
    {"42",           "42",               "42",                    "42"},
    {"-17",          "-17",              "-17",                   "-17"},
    {"+12",          "12",               "12",                    "12"},
    {"0",            "0",                "0",                     "0"},
    {"1_000",        "\"1_000\"",        "1000",                  "1000"},
    {"1__000",       "\"1__000\"",       "1000",                  "?"},
    {"1_",           "\"1_\"",           "1",                     "?"},
    {"1,000",        "\"1,000\"",        "\"1,000\"",             "?"},
    {"0755",         "\"0755\"",         "493",                   "493"},
    {"-0755",        "\"-0755\"",        "-493",                  "-493"},
    {"0_755",        "\"0_755\"",        "493",                   "493"},
    {"08",           "\"08\"",           "?",                     "\"08\""},
    {"0o17",         "15",               "15",                    "\"0o17\""},
    {"0x1F",         "31",               "31",                    "31"},
    {"0x_1F",        "\"0x_1F\"",        "31",                    "31"},
    {"0X1F",         "\"0X1F\"",         "31",                    "\"0X1F\""},
    {"0b101",        "\"0b101\"",        "5",                     "5"},
    {"-0b101",       "\"-0b101\"",       "-5",                    "-5"},
    {"1:20",         "\"1:20\"",         "\"1:20\"",              "?"},
    {"1:20:30",      "\"1:20:30\"",      "\"1:20:30\"",           "?"},
    {"190:20:30.15", "\"190:20:30.15\"", "\"190:20:30.15\"",      "?"},
    {"2.5",          "2.5",              "2.5",                   "2.5"},
    {"1.",           "1.0",              "1.0",                   "1.0"},
    {".5",           "0.5",              "0.5",                   "?"},
    {"-.5",          "-0.5",             "-0.5",                  "?"},
    {"007.5",        "7.5",              "7.5",                   "7.5"},
    {"00.5",         "0.5",              "0.5",                   "0.5"},
    {"01.5",         "1.5",              "1.5",                   "1.5"},
    {"-01.5",        "-1.5",             "-1.5",                  "-1.5"},
    {"0010",         "\"0010\"",         "8",                     "8"},
    {"1_000.5",      "\"1_000.5\"",      "1000.5",                "1000.5"},
    {"1,000.5",      "\"1,000.5\"",      "\"1,000.5\"",           "?"},
    {"1.5e+3",       "1500.0",           "1500.0",                "1500.0"},
    {"1.5e3",        "1500.0",           "1500.0",                "?"},
    {"1e3",          "1000.0",           "1000.0",                "?"},
    {".inf",         "#inf",             "#inf",                  "#inf"},
    {"-.Inf",        "#-inf",            "#-inf",                 "#-inf"},
    {".iNf",         "\".iNf\"",         "\".iNf\"",              "#inf"},
    {".nan",         "#nan",             "#nan",                  "#nan"},
    {"1.5e+400",     "#inf",             "\"1.5e+400\"",          "#inf"},
    {"1:2:3:4",      "\"1:2:3:4\"",      "\"1:2:3:4\"",           "?"},
    {"1:50",         "\"1:50\"",         "\"1:50\"",              "?"},
    {"1:60",         "\"1:60\"",         "\"1:60\"",              "\"1:60\""},
    {":foo",         "\":foo\"",         "\":foo\"",              "x"},
    {"::foo",        "\"::foo\"",        "\"::foo\"",             "x"},
    {"0x1",          "1",                "1",                     "1"},
    {"0x1,0",        "\"0x1,0\"",        "\"0x1,0\"",             "?"},
    {"2001-12-14",   "\"2001-12-14\"",   "\"2001-12-14\"",        "!"},
    {"2001-2-3",     "\"2001-2-3\"",     "\"2001-2-3\"",          "!"},
    // Psych tells a date by its digits, and asks for the class before it
    // reads the calendar.
    {"2001-02-30",   "\"2001-02-30\"",   "\"2001-02-30\"",        "!"},
    {"1999-02-29",   "\"1999-02-29\"",   "\"1999-02-29\"",        "!"},
    {"2001-00-10",   "\"2001-00-10\"",   "\"2001-00-10\"",        "!"},
    {"2001-12-00",   "\"2001-12-00\"",   "\"2001-12-00\"",        "!"},
    {"2001-13-10",   "\"2001-13-10\"",   "\"2001-13-10\"",        "\"2001-13-10\""},
    {"2001-13-40 10:00:00", "\"2001-13-40 10:00:00\"", "\"2001-13-40 10:00:00\"", "!"},
    {"2001-12-14t21:59:43.10-05:00", "\"2001-12-14t21:59:43.10-05:00\"", "\"2001-12-14t21:59:43.10-05:00\"", "!"},
    {"2001-12-14 21:59:43.10 -5",    "\"2001-12-14 21:59:43.10 -5\"",    "\"2001-12-14 21:59:43.10 -5\"",    "!"},
    {"2001-12-14T21:59:43Z",         "\"2001-12-14T21:59:43Z\"",         "\"2001-12-14T21:59:43Z\"",         "!"},
    {"10s",          "\"10s\"",          "\"10s\"",               "\"10s\""},
    {"0x",           "\"0x\"",           "\"0x\"",                "\"0x\""},
    {".",            "\".\"",            "\".\"",                 "\".\""},
    {".5_5",         "\".5_5\"",         "0.55",                  "\".5_5\""},
    {".5_5e1_0",     "\".5_5e1_0\"",     "5500000000.0",          "?"},
    {".5__5",        "\".5__5\"",        "\".5__5\"",              "\".5__5\""},
    {"._5",          "\"._5\"",          "\"._5\"",                "\"._5\""},
    {".5_",          "\".5_\"",          "\".5_\"",                "\".5_\""},
    {"18446744073709551615",  "18446744073709551615", "18446744073709551615", "18446744073709551615"},
    {"18446744073709551616",  "#integer 18446744073709551616, above 9223372036854775807", "~1.8446744073709552e19",
                              "#integer 18446744073709551616, above 9223372036854775807"},
    {"-9223372036854775808",  "-9223372036854775808", "-9223372036854775808", "-9223372036854775808"},
    {"-9223372036854775809",  "#integer -9223372036854775809, below -9223372036854775808", "~-9.223372036854776e18",
                              "#integer -9223372036854775809, below -9223372036854775808"},
    {"0x1_0000_0000_0000_0000", "\"0x1_0000_0000_0000_0000\"",
                              "#integer 0x1_0000_0000_0000_0000, above 9223372036854775807",
                              "#integer 0x1_0000_0000_0000_0000, above 9223372036854775807"},
};
// clang-format on

// What a value a spec file cannot hold is, as the import's refusal says it;
// empty for a value a spec file holds.
std::string unwritable_what(const Json& value) {
  std::vector<UnwritableValue> found;
  find_unwritable_values(value, "", "", found);
  return found.size() == 1 ? found[0].what : "";
}

// A value a spec file cannot hold, "#" and what it is: carried, without a
// note.
void expect_carried(const Result<Json>& got, const std::vector<YamlNote>& notes, const std::string& row,
                    const char* want) {
  ASSERT_TRUE(got) << row << ": " << got.error().to_string();
  EXPECT_EQ(unwritable_what((*got)["v"]), want + 1) << row << " gave " << got->dump();
  EXPECT_TRUE(notes.empty()) << row << ": " << (notes.empty() ? "" : notes[0].text);
}

void check_form(const Form& form, YamlTypes types, const char* loader, const char* want) {
  std::vector<YamlNote> notes;
  const std::string text = std::string("v: ") + form.text + "\n";
  auto got = read_yaml(text, types, &notes);
  const std::string row = std::string(form.text) + " for " + loader;
  if (std::string(want) == "!") {
    EXPECT_FALSE(got) << row << " gave " << (got ? got->dump() : "");
    if (!got) {
      const std::string message = got.error().to_string();
      EXPECT_NE(message.find("v: " + std::string(form.text) + " is a "), std::string::npos) << row << ": " << message;
    }
    return;
  }
  if (want[0] == '#') {
    expect_carried(got, notes, row, want);
    return;
  }
  ASSERT_TRUE(got) << row << ": " << got.error().to_string();
  if (std::string(want) == "?") {
    EXPECT_EQ((*got)["v"], Json(form.text)) << row;
    ASSERT_EQ(notes.size(), 1u) << row;
    EXPECT_EQ(notes[0].key, "v") << row;
    // The note names the key and says what the loader makes of the form.
    EXPECT_TRUE(notes[0].text.starts_with("line 1, column 4: v: " + std::string(form.text) + " is kept as text: "))
        << row << ": " << notes[0].text;
    return;
  }
  if (std::string(want) == "x") {
    EXPECT_EQ((*got)["v"], Json(form.text)) << row;
    ASSERT_EQ(notes.size(), 1u) << row;
    EXPECT_TRUE(notes[0].refuses) << row;
    EXPECT_TRUE(notes[0].text.starts_with("line 1, column 4: v: " + std::string(form.text) + " is a Ruby symbol"))
        << row << ": " << notes[0].text;
    return;
  }
  if (want[0] == '~') {
    EXPECT_EQ((*got)["v"], Json::parse(want + 1)) << row;
    EXPECT_TRUE((*got)["v"].is_number_float()) << row;
    ASSERT_EQ(notes.size(), 1u) << row;
    EXPECT_EQ(notes[0].text, "line 1, column 4: v: " + std::string(form.text) +
                                 " is an integer past 64 bits, which the Beats' YAML loader reads as the float " +
                                 (*got)["v"].dump() + ", no longer exact; check it")
        << row;
    return;
  }
  EXPECT_EQ((*got)["v"], Json::parse(want)) << row;
  EXPECT_TRUE(notes.empty()) << row << ": " << (notes.empty() ? "" : notes[0].text);
}

TEST(YamlScalarForms, EachLoaderGivesItsOwnValue) {
  for (const Form& form : kForms) {
    check_form(form, YamlTypes::core, "Vector", form.vector);
    check_form(form, YamlTypes::beats, "the Beats", form.beats);
    check_form(form, YamlTypes::puppet, "Puppet", form.puppet);
  }
}

// A scalar with a tag, plain or quoted, as each loader reads the tag: a
// kind's tag asks for a value of that kind (an integer asked to be a float
// becomes one) and the loader refuses what is not; !!binary is decoded by
// the YAML 1.1 loaders; Go's loader and the YAML 1.2 core schema keep the
// text of a tag they do not resolve, where Puppet's types it as plain.
// "!" marks a refusal, followed by a part of its text; "x" the text kept
// with a note that the agent refuses to use the value.
TEST(YamlScalarForms, TaggedFormsAsEachLoaderReadsThem) {
  // clang-format off
  const Form forms[] = {
      // tag and text           Vector (1.2)        Beats (1.1, Go)              Puppet (1.1, Ruby)
      {"!!float 1",             "1.0",              "1.0",                       "1.0"},
      {"!!float '1'",           "1.0",              "1.0",                       "1.0"},
      {"!!float -7",            "-7.0",             "-7.0",                      "-7.0"},
      {"!!float 2.5",           "2.5",              "2.5",                       "2.5"},
      {"!!float 08",            "8.0",              "8.0",                       "8.0"},
      {"!!float 0x10",          "!not a float",     "16.0",                      "16.0"},
      {"!!float 1_000",         "!not a float",     "1000.0",                    "1000.0"},
      {"!!float 1e3",           "1000.0",           "1000.0",                    "1000.0"},
      {"!!float 18446744073709551615", "1.8446744073709552e19", "!not a float", "1.8446744073709552e19"},
      {"!!float abc",           "!abc is not a float, as its tag !!float asks",
                                "!abc is not a float, as its tag !!float asks",
                                "!abc is not a float, as its tag !!float asks"},
      {"!!float true",          "!not a float",     "!not a float",              "!not a float"},
      {"!!float ~",             "!not a float",     "!not a float",              "!not a float"},
      {"!!float .inf",          "#inf",             "#inf",                      "#inf"},
      {"!!float -.inf",         "#-inf",            "#-inf",                     "#-inf"},
      {"!!float 1.0e+400",      "#inf",             "!not a float",              "#inf"},
      {"!!int .nan",            "!not an integer",  "!not an integer",           "#nan"},
      {"!!bool .inf",           "!not a boolean",   "!not a boolean",            "#inf"},
      {"!!float :sym",          "!not a float",     "!not a float",              "!not a float"},
      {"!!int 0777",            "777",              "511",                       "511"},
      {"!!int '12'",            "12",               "12",                        "12"},
      {"!!int -012",            "-12",              "-10",                       "-10"},
      {"!!int 0x1F",            "31",               "31",                        "31"},
      {"!!int 1_000",           "!not an integer",  "1000",                      "1000"},
      {"!!int 1.5",             "!1.5 is not an integer, as its tag !!int asks",
                                "!1.5 is not an integer, as its tag !!int asks", "1.5"},
      {"!!int 08",              "8",                "!not an integer",           "\"08\""},
      {"!!bool true",           "true",             "true",                      "true"},
      {"!!bool yes",            "!yes is not a boolean, as its tag !!bool asks", "true", "true"},
      {"!!bool 1",              "!not a boolean",   "!not a boolean",            "1"},
      {"!!null ~",              "null",             "null",                      "null"},
      {"!!null null",           "null",             "null",                      "null"},
      {"!!null ''",             "null",             "null",                      "null"},
      {"!<tag:yaml.org,2002:null> ~", "null",       "null",                      "null"},
      {"!!null x",              "!x is not null, as its tag !!null asks",
                                "!x is not null, as its tag !!null asks", "\"x\""},
      {"!!null 30s",            "!not null",        "!30s is not null, as its tag !!null asks", "\"30s\""},
      {"!!null -1",             "!not null",        "!-1 is not null, as its tag !!null asks", "-1"},
      {"!!timestamp x",         "\"x\"",            "!x is not a timestamp, as its tag !!timestamp asks", "\"x\""},
      {"!!timestamp 2001-2-3 1:2:3.5", "\"2001-2-3 1:2:3.5\"", "\"2001-2-3 1:2:3.5\"", "\"2001-2-3 1:2:3.5\""},
      {"!!int 18446744073709551616", "#integer 18446744073709551616, above 9223372036854775807", "!not an integer",
                                "#integer 18446744073709551616, above 9223372036854775807"},
      {"!!float 0x1_0000_0000_0000_0000", "!not a float", "!not a float",      "!not a float"},
      {"!x 1.5e+3",             "\"1.5e+3\"",       "\"1.5e+3\"",                "1500.0"},
      {"!x true",               "\"true\"",         "\"true\"",                  "true"},
      {"!x '12'",               "\"12\"",           "\"12\"",                    "12"},
      {"!<tag:example.com,2024:x> 12", "\"12\"",    "\"12\"",                    "12"},
      {"!!timestamp 2001-12-14", "\"2001-12-14\"",  "\"2001-12-14\"",            "!is a date"},
      {"!ruby/symbol foo",      "\"foo\"",          "\"foo\"",                   "x"},
      {"!ruby/sym 'a b'",       "\"a b\"",          "\"a b\"",                   "x"},
      {"!ruby/symbol:foo bar",  "\"bar\"",          "\"bar\"",                   "x"},
      {"!ruby/regexp /a+/i",    "\"/a+/i\"",        "\"/a+/i\"",
                                "!the tag !ruby/regexp asks Puppet's loader for a Ruby object"},
      {"!ruby/range 1..2",      "\"1..2\"",         "\"1..2\"",                  "!the tag !ruby/range asks"},
      {"!ruby/string:Foo x",    "\"x\"",            "\"x\"",                     "!the tag !ruby/string:Foo asks"},
      {"!str:Foo x",            "\"x\"",            "\"x\"",                     "!the tag !str:Foo asks"},
      {"!ruby/string abc",      "\"abc\"",          "\"abc\"",                   "\"abc\""},
      // Psych types a scalar under a Ruby tag it has no branch for as a
      // plain one, quoted or not.
      {"!ruby/object:Foo 12",   "\"12\"",           "\"12\"",                    "12"},
      {"!ruby/array '0x1F'",    "\"0x1F\"",         "\"0x1F\"",                  "31"},
      {"!ruby/struct:S yes",    "\"yes\"",          "\"yes\"",                   "true"},
      {"!ruby/string 0755",     "\"0755\"",         "\"0755\"",                  "\"0755\""},
      {"!ruby/string: yes",     "\"yes\"",          "\"yes\"",                   "\"yes\""},
      {"!str 12",               "\"12\"",           "\"12\"",                    "\"12\""},
      {"!!set x",               "\"x\"",            "\"x\"",                     "\"x\""},
      {"!ruby/object:BigDecimal '1.5'", "\"1.5\"",  "\"1.5\"",                   "!the tag !ruby/object:BigDecimal"},
      {"!!binary aGVsbG8=",     "\"aGVsbG8=\"",     "\"hello\"",                 "\"hello\""},
      {"!!binary \"aGVs\\nbG8=\"", "\"aGVs\\nbG8=\"", "\"hello\"",             "\"hello\""},
      {"!!binary aGVs bG8=",    "\"aGVs bG8=\"",    "!the !!binary value is not base64 text", "\"hello\""},
      // Go's decoder takes standard base64 alone; Ruby's, under Psych,
      // skips what lies outside the alphabet, needs no padding, and ends at
      // a '=' inside a group.
      {"!!binary aGVsbG8",      "\"aGVsbG8\"",      "!the !!binary value is not base64 text", "\"hello\""},
      {"!!binary a*Gk=",        "\"a*Gk=\"",        "!the !!binary value is not base64 text", "\"hi\""},
      {"!!binary aG=k",         "\"aG=k\"",         "!the !!binary value is not base64 text", "\"h\""},
      {"!!binary aGkhaGk=aGk=", "\"aGkhaGk=aGk=\"", "!the !!binary value is not base64 text", "\"hi!hi\""},
      {"!!binary a",            "\"a\"",            "!the !!binary value is not base64 text", "\"\""},
      // Psych's own spellings of !!binary and !!float, which the other
      // loaders keep as tags of the document's own.
      {"!binary aGk=",          "\"aGk=\"",         "\"aGk=\"",                  "\"hi\""},
      {"!binary 'aG k='",       "\"aG k=\"",        "\"aG k=\"",                 "\"hi\""},
      {"!float 1",              "\"1\"",            "\"1\"",                     "1.0"},
      {"!float '2'",            "\"2\"",            "\"2\"",                     "2.0"},
      {"!float 0x1F",           "\"0x1F\"",         "\"0x1F\"",                  "31.0"},
      {"!float 1_000",          "\"1_000\"",        "\"1_000\"",                 "1000.0"},
      {"!float .inf",           "\".inf\"",         "\".inf\"",                  "#inf"},
      {"!float abc",            "\"abc\"",          "\"abc\"",                   "!abc is not a float, as its tag !!float asks"},
      {"!float yes",            "\"yes\"",          "\"yes\"",                   "!yes is not a float, as its tag !!float asks"},
      // go-yaml resolves no scalar under !!merge, as it resolves no tag
      // outside its table: the text stays.
      {"!!merge y",             "\"y\"",            "\"y\"",                     "\"y\""},
      {"!!merge yes",           "\"yes\"",          "\"yes\"",                   "true"},
      {"!!merge 0x1F",          "31",               "\"0x1F\"",                  "31"},
      {"!!merge ~",             "null",             "\"~\"",                     "null"},
      {"!!binary //79",         "\"//79\"",         "!decodes to bytes that are not UTF-8 text",
                                "!decodes to bytes that are not UTF-8 text"},
  };
  // clang-format on
  for (const Form& form : forms) {
    for (auto [types, loader, want] :
         {std::tuple{YamlTypes::core, "Vector", form.vector}, std::tuple{YamlTypes::beats, "the Beats", form.beats},
          std::tuple{YamlTypes::puppet, "Puppet", form.puppet}}) {
      std::vector<YamlNote> notes;
      auto got = read_yaml(std::string("v: ") + form.text + "\n", types, &notes);
      const std::string row = std::string(form.text) + " for " + loader;
      // Every row is checked, whichever fail before it.
      if (want[0] == '#') {
        expect_carried(got, notes, row, want);
        continue;
      }
      if (want[0] == '!') {
        if (got) {
          ADD_FAILURE() << row << " gave " << got->dump();
          continue;
        }
        const std::string message = got.error().to_string();
        EXPECT_TRUE(message.starts_with("line 1, column 4: v: ")) << row << ": " << message;
        EXPECT_NE(message.find(want + 1), std::string::npos) << row << ": " << message;
        continue;
      }
      if (!got) {
        ADD_FAILURE() << row << ": " << got.error().to_string();
        continue;
      }
      if (std::string(want) == "x") {
        // The text after the tag, without its quotes.
        std::string text = std::string(form.text).substr(std::string(form.text).find(' ') + 1);
        if (text.front() == '\'') text = text.substr(1, text.size() - 2);
        EXPECT_EQ((*got)["v"], Json(text)) << row;
        ASSERT_EQ(notes.size(), 1u) << row;
        EXPECT_TRUE(notes[0].refuses) << row;
        EXPECT_EQ(notes[0].text, "line 1, column 4: v: " + text +
                                     " is a Ruby symbol to Puppet's loader, which Puppet's lookup refuses as a "
                                     "value; write it in quotes")
            << row;
        continue;
      }
      const Json& value = (*got)["v"];
      EXPECT_EQ(value, Json::parse(want)) << row;
      // 1.0 is no integer: the kinds must match, not only the values.
      EXPECT_EQ(value.type(), Json::parse(want).type()) << row;
      EXPECT_TRUE(notes.empty()) << row << ": " << (notes.empty() ? "" : notes[0].text);
    }
  }
}

// go-yaml reads an integer past 64 bits as a float, which !!float asks for
// without a note.
TEST(YamlScalarForms, FloatTagOnAnIntegerPast64BitsForTheBeats) {
  std::vector<YamlNote> notes;
  auto got = read_yaml("v: !!float 18446744073709551616\nw: !!float -9223372036854775809\n", YamlTypes::beats, &notes);
  ASSERT_TRUE(got) << got.error().to_string();
  EXPECT_EQ(*got, Json::parse(R"({"v":1.8446744073709552e19,"w":-9.223372036854776e18})"));
  EXPECT_TRUE((*got)["v"].is_number_float());
  EXPECT_TRUE(notes.empty()) << (notes.empty() ? "" : notes[0].text);
}

// go-yaml hands a timestamp tag's text on when Go's time.Parse takes it as a
// date, a date and time with a zone after T or t, or one without a zone
// after spaces; anything else it refuses.
TEST(YamlScalarForms, TimestampTagAsTheBeatsLoaderReadsIt) {
  for (const char* taken : {"2001-12-14", "2001-2-3", "2000-02-29", "0000-01-01", "2001-12-14T21:59:43Z",
                            "2001-12-14t21:59:43.10-05:00", "2001-12-14T1:2:3Z", "2001-12-14T21:59:43+25:00",
                            "2001-12-14T21:59:43.123456789Z", "2001-12-14 21:59:43.5", "2001-12-14  21:59:43"}) {
    auto got = read_yaml(std::string("v: !!timestamp ") + taken + "\n", YamlTypes::beats);
    ASSERT_TRUE(got) << taken << ": " << got.error().to_string();
    EXPECT_EQ((*got)["v"], Json(taken)) << taken;
  }
  for (const char* refused :
       {"x", "2001-02-30", "1900-02-29", "2001-13-01", "2001-12-14T21:59:43", "2001-12-14 21:59:43.10 -5",
        "2001-12-14T24:00:00Z", "2001-12-14T21:59:60Z", "2001-12-14T21:59:43+0500", "2001-12-14T21:59:43.123456789012Z",
        "12001-12-14", "2001-12-145"}) {
    auto got = read_yaml(std::string("v: !!timestamp ") + refused + "\n", YamlTypes::beats);
    ASSERT_FALSE(got) << refused << " gave " << got->dump();
    EXPECT_EQ(got.error().to_string(),
              "line 1, column 4: v: " + std::string(refused) + " is not a timestamp, as its tag !!timestamp asks")
        << refused;
  }
}

TEST(YamlScalarForms, QuotedAndTaggedFormsStayTextForEveryLoader) {
  for (YamlTypes types : {YamlTypes::core, YamlTypes::beats, YamlTypes::puppet}) {
    auto got = read_yaml("a: \"no\"\nb: 'on'\nc: !!str 0755\nd: |\n  yes\n", types);
    ASSERT_TRUE(got) << got.error().to_string();
    EXPECT_EQ(*got, Json::parse(R"({"a":"no","b":"on","c":"0755","d":"yes\n"})"));
  }
}

}  // namespace
}  // namespace wick
