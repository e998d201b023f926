#include "importers/ruby_base64.h"

#include <gtest/gtest.h>

namespace wick {
namespace {

// Each row is what Ruby's "text".unpack("m").first gives.
TEST(RubyBase64, DecodesAsRubysUnpackDoes) {
  struct Case {
    const char* text;
    const char* want;
  };
  const Case cases[] = {
      {"", ""},
      {"aGk=", "hi"},
      {"aGkh", "hi!"},
      {"aGVsbG8", "hello"},       // no padding
      {"aGk", "hi"},              // no padding, two bytes
      {"a", ""},                  // one character is no byte
      {"a*Gk=", "hi"},            // a character outside the alphabet is skipped
      {"aG k=", "hi"},            // so is a space
      {"aG\nk=", "hi"},           // and a line break
      {"!!!", ""},                // so text of none of it is nothing
      {"=aGk=", "hi"},            // a '=' before a group's third character is skipped
      {"a=Gk", "hi"},             //
      {"aG=k", "h"},              // one where its third stands ends the text
      {"aGk=x", "hi"},            // as one where its fourth stands
      {"aGk==", "hi"},            //
      {"aGkhaGk=aGk=", "hi!hi"},  // the first such '=' ends it, groups after it unread
  };
  for (const Case& c : cases) EXPECT_EQ(ruby_base64_decode(c.text), c.want) << c.text;
}

}  // namespace
}  // namespace wick
