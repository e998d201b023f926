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

// Keys the formatter would write bare although TOML needs them quoted are
// refused, so that no key can add lines of its own to the text.
TEST(JsonToTomlText, KeysItCannotQuoteAreRefused) {
  for (const char* key : {"'", "a'b", "a\nb", "x]\n[evil", "tab\there"}) {
    auto written = json_to_toml_text(Json{{"t", {{key, 1}}}});
    ASSERT_FALSE(written) << key;
    EXPECT_EQ(written.error().to_string(), "the key " + quoted(key) + " cannot be written");
  }
  for (const char* key : {"a b", "a.b", "\"", "", "\xC3\xA9"}) {
    const Json document = {{"t", {{key, 1}}}};
    auto written = json_to_toml_text(document);
    ASSERT_TRUE(written) << key;
    auto read = read_toml_input("out.toml", *written);
    ASSERT_TRUE(read) << *written;
    EXPECT_EQ(*read, document) << *written;
  }
}

}  // namespace
}  // namespace wick
