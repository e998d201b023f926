#include "importers/toml_form.h"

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

// The formatter's stand-in for such a key cannot be told from the same text
// in the document: that document keeps the refusal.
TEST(JsonToTomlText, AKeyTheFormatterMisquotesNextToItsStandInIsRefused) {
  auto written = json_to_toml_text(Json{{"a'b", "\x01" "0\x01"}});
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().to_string(), "the key \"a'b\" cannot be written");
}

}  // namespace
}  // namespace wick
