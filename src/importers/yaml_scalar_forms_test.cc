// The plain scalar forms on which YAML loaders part ways, with the value each
// loader the importers follow gives: Vector (YAML 1.2 core), the Beats (a
// YAML 1.1 loader in Go) and Puppet's Hiera (a YAML 1.1 loader in Ruby).
// "?" marks a form kept as text with a note, where the loader's versions or
// documentation leave the value open; "!" a form that is refused.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/json.h"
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
    {"007.5",        "\"007.5\"",        "7.5",                   "7.5"},
    {"1_000.5",      "\"1_000.5\"",      "1000.5",                "1000.5"},
    {"1,000.5",      "\"1,000.5\"",      "\"1,000.5\"",           "?"},
    {"1.5e+3",       "1500.0",           "1500.0",                "1500.0"},
    {"1.5e3",        "1500.0",           "1500.0",                "?"},
    {"1e3",          "1000.0",           "1000.0",                "?"},
    {".inf",         "!",                "!",                     "!"},
    {"-.Inf",        "!",                "!",                     "!"},
    {".iNf",         "\".iNf\"",         "\".iNf\"",              "!"},
    {".nan",         "!",                "!",                     "!"},
    {"1:2:3:4",      "\"1:2:3:4\"",      "\"1:2:3:4\"",           "?"},
    {"1:50",         "\"1:50\"",         "\"1:50\"",              "?"},
    {"1:60",         "\"1:60\"",         "\"1:60\"",              "\"1:60\""},
    {":foo",         "\":foo\"",         "\":foo\"",              "?"},
    {"0x1",          "1",                "1",                     "1"},
    {"0x1,0",        "\"0x1,0\"",        "\"0x1,0\"",             "?"},
    {"2001-12-14",   "\"2001-12-14\"",   "\"2001-12-14\"",        "!"},
    {"2001-2-3",     "\"2001-2-3\"",     "\"2001-2-3\"",          "!"},
    {"2001-02-30",   "\"2001-02-30\"",   "\"2001-02-30\"",        "\"2001-02-30\""},
    {"2001-12-14t21:59:43.10-05:00", "\"2001-12-14t21:59:43.10-05:00\"", "\"2001-12-14t21:59:43.10-05:00\"", "!"},
    {"2001-12-14 21:59:43.10 -5",    "\"2001-12-14 21:59:43.10 -5\"",    "\"2001-12-14 21:59:43.10 -5\"",    "!"},
    {"2001-12-14T21:59:43Z",         "\"2001-12-14T21:59:43Z\"",         "\"2001-12-14T21:59:43Z\"",         "!"},
    {"10s",          "\"10s\"",          "\"10s\"",               "\"10s\""},
    {"0x",           "\"0x\"",           "\"0x\"",                "\"0x\""},
    {".",            "\".\"",            "\".\"",                 "\".\""},
    {"18446744073709551615",  "18446744073709551615", "18446744073709551615", "18446744073709551615"},
    {"18446744073709551616",  "!",                    "!",                    "!"},
    {"-9223372036854775808",  "-9223372036854775808", "-9223372036854775808", "-9223372036854775808"},
    {"-9223372036854775809",  "!",                    "!",                    "!"},
    {"0x1_0000_0000_0000_0000", "\"0x1_0000_0000_0000_0000\"", "!",           "!"},
};
// clang-format on

void check_form(const Form& form, YamlTypes types, const char* loader, const char* want) {
  std::vector<YamlNote> notes;
  const std::string text = std::string("v: ") + form.text + "\n";
  auto got = read_yaml(text, types, &notes);
  const std::string row = std::string(form.text) + " for " + loader;
  if (std::string(want) == "!") {
    EXPECT_FALSE(got) << row << " gave " << (got ? got->dump() : "");
    if (!got) {
      const std::string message = got.error().to_string();
      EXPECT_TRUE(message.find("integer out of range: " + std::string(form.text)) != std::string::npos ||
                  message.find("has no JSON form") != std::string::npos ||
                  message.find("v: " + std::string(form.text) + " is a ") != std::string::npos)
          << row << ": " << message;
    }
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

TEST(YamlScalarForms, QuotedAndTaggedFormsStayTextForEveryLoader) {
  for (YamlTypes types : {YamlTypes::core, YamlTypes::beats, YamlTypes::puppet}) {
    auto got = read_yaml("a: \"no\"\nb: 'on'\nc: !!str 0755\nd: |\n  yes\n", types);
    ASSERT_TRUE(got) << got.error().to_string();
    EXPECT_EQ(*got, Json::parse(R"({"a":"no","b":"on","c":"0755","d":"yes\n"})"));
  }
}

}  // namespace
}  // namespace wick
