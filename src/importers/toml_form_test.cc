#include "importers/toml_form.h"

#include <limits>
#include <utility>

#include <gtest/gtest.h>

#include "core/unicode.h"

namespace wick {
namespace {

// Texts the writer must quote so that they read back unchanged, however
// their quotes and line breaks would end a string form early.
TEST(JsonToTomlText, StringsReadBackUnchanged) {
  const char* const texts[] = {
      "source = '''\n. = parse_json!(.message)\n'''\n",
      "one line with ''' inside",
      "it's",
      "a\"\"\"b\nc",
      "\"\"\"\n",
      "tab\there, back\\slash",
      "\nbegins with a line break",
      "",
  };
  for (const char* text : texts) {
    const Json document = {{"s", text}, {"t", {{"u", Json::array({text})}}}};
    auto written = json_to_toml_text(document);
    ASSERT_TRUE(written) << text;
    auto read = read_toml_input("out.toml", *written);
    ASSERT_TRUE(read) << text << "\n" << *written << "\n" << read.error().to_string();
    EXPECT_EQ(*read, document) << text << "\n" << *written;
  }
}

// Every key is written quoted where TOML needs it, also those the formatter
// would write bare: no key can add lines of its own to the text.
TEST(JsonToTomlText, EveryKeyReadsBack) {
  for (const char* key : {"'", "a'b", "owner's team", "a\nb", "x]\n[evil", "tab\there", "a b", "a.b", "\"", "",
                          "\xC3\xA9", "\x7f", "a\x01b", "\\'"}) {
    for (const Json& document : {Json{{"t", {{key, 1}}}}, Json{{key, {{"u", {{"v", 1}}}}}},
                                 Json{{key, Json::array({Json{{"w", 1}}, Json{{key, 2}}})}}}) {
      auto written = json_to_toml_text(document);
      ASSERT_TRUE(written) << key << ": " << written.error().to_string();
      auto read = read_toml_input("out.toml", *written);
      ASSERT_TRUE(read) << *written;
      EXPECT_EQ(*read, document) << *written;
    }
  }
}

// A key TOML needs quoted beside any text, U+0001 and the writer's own
// stand-in letters included: every one reads back, and U+0001 is written
// escaped like every other control character.
TEST(JsonToTomlText, QuotedKeysBesideAnyTextReadBack) {
  const Json documents[] = {
      Json{{"a'b",
            "\x01"
            "0\x01"}},
      Json{{"owner's", {{"x\x01y", "\x01"}}},
           {"\x01"
            "1\x01",
            1}},
      Json{{"a'b", "zqk0zqk"}, {"zqk0zqk", "zqqk"}, {"tab\there", Json::array({"zqqqk1zqqqk"})}},
      Json{{"a\nb", {{"c'd", {{"zqk", "zq"}}}}}},
  };
  for (const Json& document : documents) {
    auto written = json_to_toml_text(document);
    ASSERT_TRUE(written) << document.dump() << ": " << written.error().to_string();
    EXPECT_EQ(written->find('\x01'), std::string::npos) << *written;
    auto read = read_toml_input("out.toml", *written);
    ASSERT_TRUE(read) << *written;
    EXPECT_EQ(*read, document) << *written;
  }
}

// A date or time read from a TOML input goes back into TOML as the same
// date or time.
TEST(JsonToTomlText, DatesAndTimesReadBack) {
  for (const char* text :
       {"1979-05-27T07:32:00Z", "1979-05-27T07:32:00-07:00", "1979-05-27T07:32:00", "1979-05-27", "07:32:00"}) {
    const Json document = {{"v", Json::array({Json{{"$__toml_private_datetime", text}}})}};
    auto written = json_to_toml_text(document);
    ASSERT_TRUE(written) << text << ": " << written.error().to_string();
    auto read = read_toml_input("out.toml", *written);
    ASSERT_TRUE(read) << *written;
    EXPECT_EQ(*read, document) << *written;
  }
}

// A value TOML cannot hold names where it stands.
TEST(JsonToTomlText, FailuresNameTheKeyPath) {
  const std::pair<Json, const char*> cases[] = {
      {Json{{"a", {{"b c", Json::array({1, std::numeric_limits<std::uint64_t>::max()})}}}},
       "a.\"b c\"[1]: u64 value 18446744073709551615 was too large: TOML integers end at 9223372036854775807"},
      {Json{{"inputs", {{"exec", Json::array({Json{{"c", nullptr}}})}}}}, "inputs.exec[0].c: null has no TOML form"},
  };
  for (const auto& [document, want] : cases) {
    auto written = json_to_toml_text(document);
    ASSERT_FALSE(written) << document.dump();
    EXPECT_EQ(written.error().to_string(), want);
  }
}

}  // namespace
}  // namespace wick
