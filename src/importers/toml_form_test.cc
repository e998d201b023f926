#include "importers/toml_form.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace wick
