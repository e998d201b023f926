/*
 * Each case tokenizes a short text and compares the tokens, written out as one string, with the
 * expected one. A letter before each token gives its kind, so a word and a quoted string with the
 * same characters differ.
 */
#include "mib/mib_token.h"

#include <gtest/gtest.h>

namespace wick {
namespace {

// Nothing is escaped: a string token keeps its blanks and line breaks, and `::=` shows as `p:::=`,
// the prefix and then the text.
std::string show(const std::vector<MibToken>& tokens) {
  std::string out;
  for (const MibToken& t : tokens) {
    if (!out.empty()) out += ' ';
    switch (t.kind()) {
      case MibTokenKind::word:
        out += "w:" + std::string(t.text());
        break;
      case MibTokenKind::string:
        out += "s:" + std::string(t.text());
        break;
      case MibTokenKind::punct:
        out += "p:" + std::string(t.text());
        break;
    }
  }
  return out;
}

TEST(TokenizeMib, Rules) {
  struct Case {
    const char* name;
    const char* text;
    const char* tokens;
  };
  // In `a ---b` the first two hyphens open the comment and the search for a closing pair starts at
  // the third, which has no partner, so the line feed ends it; in `a ----b` the second pair closes
  // it at once and `b` is read. In `(-1..10)` the lone hyphen yields nothing, the word 1 stops at
  // the dot, and the two dots make one token. The letter after a quoted literal is consumed with
  // it, or `H` would be a word of its own.
  const Case cases[] = {
      {"words with hyphens", "mib-2 ifIndex a-", "w:mib-2 w:ifIndex w:a-"},
      {"comment ends at a line feed", "a -- note\nb", "w:a w:b"},
      {"comment ends at a lone carriage return", "a -- note\rb -- more\rc", "w:a w:b w:c"},
      {"comment ends at CR LF", "a -- note\r\nb", "w:a w:b"},
      {"comment ends at the next pair", "a -- note -- b", "w:a w:b"},
      {"comment cuts a word", "foo--bar\nbaz", "w:foo w:baz"},
      {"comment to the end", "a -- never closed", "w:a"},
      {"single hyphens inside a comment", "a -- x-y - z\nb", "w:a w:b"},
      {"three hyphens: the third is comment text", "a ---b\nc", "w:a w:c"},
      {"four hyphens: an empty comment", "a ----b", "w:a w:b"},
      {"comment ending in a hyphen at the end", "a -- x-", "w:a"},
      {"blank runs and tabs between words", "a  \t\t   b", "w:a w:b"},
      {"minus sign is dropped", "(-1..10)", "p:( w:1 p:.. w:10 p:)"},
      {"assignment and braces", "x ::= { iso 3 }", "w:x p:::= p:{ w:iso w:3 p:}"},
      {"strings keep line breaks and no escapes", "\"a\nb\\\"", "s:a\nb\\"},
      {"two adjacent quotes end a string", "\"ab\"\"cd\"", "s:ab s:cd"},
      {"unclosed string runs to the end", "\"open", "s:open"},
      {"hex literal becomes ''", "DEFVAL { 'ff'H }", "w:DEFVAL p:{ w:'' p:}"},
      {"bit literal", "'0101'B x", "w:'' w:x"},
      {"lone dot, colon and symbols dropped", ". : + = * / < > @ # $ % & ! ? \\ ^ ` ~ a", "w:a"},
      {"punctuation", "( ) , ; [ ] { | }", "p:( p:) p:, p:; p:[ p:] p:{ p:| p:}"},
      {"unicode letters and spaces", "\xC3\xA9t\xC3\xA9\xE2\x80\x83x", "w:\xC3\xA9t\xC3\xA9 w:x"},
      {"underscore starts a word", "_a1", "w:_a1"},
  };
  for (const Case& c : cases) {
    // The tokens view `c.text`, a literal, so they stay valid while `show` copies them. `show`
    // returns a std::string, so characters are compared, not pointers.
    EXPECT_EQ(show(tokenize_mib(c.text)), c.tokens) << c.name;
  }
}

}  // namespace
}  // namespace wick
