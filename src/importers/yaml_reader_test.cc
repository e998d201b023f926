#include "importers/yaml_reader.h"

#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "core/json.h"
#include "core/testing/nested_json.h"
#include "core/unicode.h"
#include "importers/testing/input_tree.h"
#include "importers/unwritable_values.h"
#include "importers/yaml_loader.h"

namespace wick {
namespace {

// Checks a read against `want`: the value as JSON, or after a '!' a part of
// the refusal. True where a value was wanted and read, whatever it holds.
bool expect_read(const Result<Json>& got, std::string_view want, const std::string& row) {
  if (want.starts_with('!')) {
    if (got) {
      ADD_FAILURE() << row << " gave " << got->dump();
    } else {
      EXPECT_NE(got.error().to_string().find(want.substr(1)), std::string::npos)
          << row << ": " << got.error().to_string();
    }
    return false;
  }
  if (!got) {
    ADD_FAILURE() << row << ": " << got.error().to_string();
    return false;
  }
  EXPECT_EQ(*got, Json::parse(want)) << row;
  return true;
}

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
      {"leading zeros before a float's point", "v: 007.5", "7.5"},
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

TEST(ReadYaml, MergeKeysMergeForYaml11Loaders) {
  struct Case {
    const char* name;
    std::string yaml;
    const char* want;  // the value of key v, as JSON
  };
  const Case cases[] = {
      {"one anchor", "b: &b {x: 1, w: 2}\nv: {<<: *b, z: 3}\n", R"({"x":1,"w":2,"z":3})"},
      {"own keys win", "b: &b {x: 1, w: 2}\nv:\n  <<: *b\n  w: 9\n", R"({"x":1,"w":9})"},
      {"earlier anchors of a list win", "a: &a {x: 1}\nb: &b {x: 2, w: 2}\nv: {<<: [*a, *b]}\n", R"({"x":1,"w":2})"},
      {"an inline mapping", "v: {<<: {x: 1}, w: 2}\n", R"({"x":1,"w":2})"},
      {"a merge inside a merged mapping", "a: &a {x: 1}\nb: &b {<<: *a, w: 2}\nv: {<<: *b}\n", R"({"x":1,"w":2})"},
      {"a << tagged !!str is an ordinary key", "v: {!!str <<: 1}\n", R"({"<<":1})"},
      // Each merge key merges in turn, as written.
      {"two merge keys", "a: &a {x: 1}\nb: &b {x: 2, w: 3}\nv:\n  <<: *a\n  <<: *b\n", R"({"x":2,"w":3})"},
      {"two merge keys among own keys", "v:\n  x: 0\n  <<: {x: 1, w: 1}\n  <<: {w: 2}\n  z: 1\n",
       R"({"x":1,"w":2,"z":1})"},
  };
  for (YamlTypes types : {YamlTypes::beats, YamlTypes::puppet}) {
    for (const auto& c : cases) {
      std::vector<YamlNote> notes;
      auto got = read_yaml(c.yaml, types, &notes);
      ASSERT_TRUE(got) << c.name << ": " << got.error().to_string();
      EXPECT_EQ((*got)["v"], Json::parse(c.want)) << c.name;
      EXPECT_TRUE(notes.empty()) << c.name;
    }
  }
}

// Where the two YAML 1.1 loaders part ways on a merge: the Beats' refuses
// what is not a mapping or a list of mappings; Puppet's keeps such a "<<" as
// a key of its own and merges a quoted "<<" too. Both merge in document
// order, so a merged value replaces a key written before "<<".
TEST(ReadYaml, MergeKeyFormsAsEachLoaderReadsThem) {
  struct Case {
    const char* name;
    std::string yaml;
    const char* beats;   // the value of v as JSON, or the refusal
    const char* puppet;  // the value of v as JSON; "<<" kept as a key comes with a note
  };
  const char* kNotMerged = "the merge key << takes a mapping or a list of mappings";
  const Case cases[] = {
      {"a scalar", "v: {<<: 1}\n", kNotMerged, R"({"<<":1})"},
      {"an alias of a list of scalars", "s: &s [a, b]\nv: {<<: *s}\n",
       "the merge key << takes a mapping or a list of mappings, not an alias of a list", R"({"<<":["a","b"]})"},
      {"an alias of a list of mappings", "s: &s [{x: 1}]\nv: {<<: *s}\n",
       "the merge key << takes a mapping or a list of mappings, not an alias of a list", R"({"<<":[{"x":1}]})"},
      {"a list holding a scalar", "v: {<<: [{x: 1}, 2]}\n", kNotMerged, R"({"<<":[{"x":1},2]})"},
      {"a key written before << that the merge holds too", "b: &b {x: 1, w: 1}\nv:\n  x: 2\n  <<: *b\n  w: 3\n",
       R"({"x":1,"w":3})", R"({"x":1,"w":3})"},
      {"a quoted <<", "b: &b {x: 1}\nv: {'<<': *b}\n", R"({"<<":{"x":1}})", R"({"x":1})"},
      {"a double-quoted <<", "b: &b {x: 1}\nv: {\"<<\": *b}\n", R"({"<<":{"x":1}})", R"({"x":1})"},
      // go-yaml merges no alias: *m is the key "<<"; Psych merges it.
      {"an alias of an anchored merge key", "a: {&m <<: {p: 1}}\nv: {*m : {q: 2}}\n", R"({"<<":{"q":2}})",
       R"({"q":2})"},
  };
  for (const auto& c : cases) {
    std::vector<YamlNote> notes;
    auto beats = read_yaml(c.yaml, YamlTypes::beats, &notes);
    if (c.beats[0] == '{') {
      ASSERT_TRUE(beats) << c.name << ": " << beats.error().to_string();
      EXPECT_EQ((*beats)["v"], Json::parse(c.beats)) << c.name;
    } else {
      ASSERT_FALSE(beats) << c.name << ": " << beats->dump();
      EXPECT_NE(beats.error().to_string().find(c.beats), std::string::npos)
          << c.name << ": " << beats.error().to_string();
    }
    EXPECT_TRUE(notes.empty()) << c.name;
    auto puppet = read_yaml(c.yaml, YamlTypes::puppet, &notes);
    ASSERT_TRUE(puppet) << c.name << ": " << puppet.error().to_string();
    EXPECT_EQ((*puppet)["v"], Json::parse(c.puppet)) << c.name;
    if (puppet->at("v").contains("<<")) {
      ASSERT_EQ(notes.size(), 1u) << c.name;
      EXPECT_NE(notes[0].text.find("Puppet's loader keeps it as a key named \"<<\""), std::string::npos) << c.name;
    } else {
      EXPECT_TRUE(notes.empty()) << c.name << ": " << notes[0].text;
    }
  }
  for (YamlTypes types : {YamlTypes::beats, YamlTypes::puppet}) {
    auto repeated = read_yaml("b: &b {x: 1}\nv: {x: 1, <<: *b, x: 2}\n", types);
    ASSERT_FALSE(repeated);
    EXPECT_NE(repeated.error().to_string().find("duplicate key \"x\""), std::string::npos);
  }
  // Vector reads YAML 1.2, which has no merge keys: never an option named <<.
  auto vector = read_yaml("b: &b {x: 1}\nv: {<<: *b}\n");
  ASSERT_FALSE(vector);
  EXPECT_EQ(vector.error().to_string(), "line 2, column 5: a merge key (<<) is not read here; write the keys out");
}

// A plain null key: Vector keeps it as written; the YAML 1.1 loaders give a
// null key, which is refused with its line and text.
TEST(ReadYaml, NullKeys) {
  struct Case {
    std::string yaml;
    const char* vector_key;
    const char* refused;  // the refusal for the Beats and Puppet
  };
  const Case cases[] = {
      {"null: 1\n", "null", "line 1, column 1: the key \"null\" is null"},
      {"Null: 1\n", "Null", "line 1, column 1: the key \"Null\" is null"},
      {"a: 0\nNULL: 1\n", "NULL", "line 2, column 1: the key \"NULL\" is null"},
      {"~: 1\n", "~", "line 1, column 1: the key \"~\" is null"},
      {"{~: 1}\n", "~", "line 1, column 2: the key \"~\" is null"},
      {"? null\n: 1\n", "null", "line 1, column 3: the key \"null\" is null"},
  };
  for (const auto& c : cases) {
    auto vector = read_yaml(c.yaml);
    ASSERT_TRUE(vector) << c.yaml << vector.error().to_string();
    EXPECT_EQ((*vector)[c.vector_key], 1) << c.yaml << vector->dump();
    for (YamlTypes types : {YamlTypes::beats, YamlTypes::puppet}) {
      auto refused = read_yaml(c.yaml, types);
      ASSERT_FALSE(refused) << c.yaml;
      EXPECT_TRUE(refused.error().to_string().starts_with(c.refused)) << refused.error().to_string();
    }
  }
  // Quoted, a null word is a key like any other; Puppet reads nULL as null.
  for (YamlTypes types : {YamlTypes::core, YamlTypes::beats, YamlTypes::puppet}) {
    auto quoted = read_yaml("'null': 1\n\"~\": 2\n", types);
    ASSERT_TRUE(quoted) << quoted.error().to_string();
    EXPECT_EQ(*quoted, Json::parse(R"({"null":1,"~":2})"));
  }
  EXPECT_FALSE(read_yaml("nULL: 1\n", YamlTypes::puppet));
  EXPECT_TRUE(read_yaml("nULL: 1\n", YamlTypes::beats));
}

// Every escape becomes UTF-8, in keys as in values.
TEST(ReadYaml, EscapesDecodeToUtf8) {
  auto got = read_yaml("\"a\\_b\\tc\": \"\\N\\_\\L\\P\\x41\\u00e9\\e\\0\"\nk: \"\\u00e0\\_\"\n");
  ASSERT_TRUE(got) << got.error().to_string();
  EXPECT_EQ(*got,
            (Json{{"a\u00a0b\tc", std::string("\u0085\u00a0\u2028\u2029A\u00e9\x1b") + '\0'}, {"k", "\u00e0\u00a0"}}));
}

TEST(ReadYaml, BlockScalarsAsEveryYamlReaderGivesThem) {
  struct Case {
    const char* name;
    std::string yaml;
    const char* want;
  };
  const Case cases[] = {
      {"folded keep with one empty line", "k: >+\n  x\n\n", "x\n\n"},
      {"folded keep with two empty lines", "k: >+\n  x\n\n\n", "x\n\n\n"},
      {"folded keep without empty lines", "k: >+\n  x\n", "x\n"},
      {"folded keep before the next key", "k: >+\n  x\n\nj: 1\n", "x\n\n"},
      {"folded keep with folded lines", "k: >+\n  a\n  b\n\n  c\n\n", "a b\nc\n\n"},
      {"folded keep with a leading empty line", "k: >+\n\n  x\n\n", "\nx\n\n"},
      {"folded keep with an indentation indicator", "k: >2+\n   x\n\n", " x\n\n"},
      {"folded keep with an anchor", "k: &a >+\n  x\n\n", "x\n\n"},
      {"folded keep with a tag", "k: !!str >+\n  x\n\n", "x\n\n"},
      {"folded keep with an anchor and a tag", "k: &a !!str >+\n  x\n\n", "x\n\n"},
      {"an alias of a folded keep", "j: &a >+\n  x\n\nk: *a\n", "x\n\n"},
      {"folded keep under a sequence item", "- k: >+\n    x\n\n- 1\n", nullptr},
      {"folded clip", "k: >\n  x\n\n", "x\n"},
      {"folded strip", "k: >-\n  x\n\n", "x"},
      {"folded with an empty line between", "k: >\n  a\n\n  b\n", "a\nb\n"},
      {"folded more-indented line", "k: >\n  a\n   b\n  c\n", "a\n b\nc\n"},
      {"literal keep", "k: |+\n  x\n\n", "x\n\n"},
      {"literal clip", "k: |\n  x\n\n", "x\n"},
      {"literal strip", "k: |-\n  x\n\n", "x"},
  };
  for (const auto& c : cases) {
    auto got = read_yaml(c.yaml);
    ASSERT_TRUE(got) << c.name << ": " << got.error().to_string();
    if (c.want == nullptr) {
      EXPECT_EQ((*got)[0]["k"], "x\n\n") << c.name;
    } else {
      EXPECT_EQ((*got)["k"], c.want) << c.name;
    }
  }
}

// Forms on which the agents' parsers agree, each as they read it: block
// scalars whose properties stand before an indentation indicator or on a
// line of their own, line breaks other than a line feed, merge keys and null
// keys with properties, the non-specific tag, and characters YAML refuses.
TEST(ReadYaml, FormsAsTheAgentsParsersReadThem) {
  struct Case {
    const char* name;
    std::string yaml;
    // The document as JSON for Vector, the Beats and Puppet in turn, or,
    // after a '!', a part of the refusal.
    const char* core;
    const char* beats;
    const char* puppet;
  };
  const Case cases[] = {
      {"an anchored literal with an indentation indicator as a sequence entry", "- &a |2\n    x\n", R"(["  x\n"])",
       R"(["  x\n"])", R"(["  x\n"])"},
      {"a tagged folded scalar with an indentation indicator as a sequence entry", "- !!str >2\n   a\n    b\n   c\n",
       R"([" a\n  b\n c\n"])", R"([" a\n  b\n c\n"])", R"([" a\n  b\n c\n"])"},
      {"an anchored and tagged folded strip scalar as a sequence entry", "- &a !!str >1-\n  a\n   b\n",
       R"([" a\n  b"])", R"([" a\n  b"])", R"([" a\n  b"])"},
      {"an anchor on the line before >+", "k: &a\n  >+\n  x\n\n", R"({"k":"x\n\n"})", R"({"k":"x\n\n"})",
       R"({"k":"x\n\n"})"},
      {"a tag on the line before >+, a key after it", "k: !!str\n  >+\n  x\n\nj: 1\n", R"({"j":1,"k":"x\n\n"})",
       R"({"j":1,"k":"x\n\n"})", R"({"j":1,"k":"x\n\n"})"},
      {"an anchored >+ as a sequence entry", "- &a >+\n  x\n\n- z\n", R"(["x\n\n","z"])", R"(["x\n\n","z"])",
       R"(["x\n\n","z"])"},
      {"a NEL in double quotes folds", "k: \"a\u0085b\"\n", R"({"k":"a b"})", R"({"k":"a b"})", R"({"k":"a b"})"},
      {"a CR in single quotes folds", "k: 'a\rb'\n", R"({"k":"a b"})", R"({"k":"a b"})", R"({"k":"a b"})"},
      {"a NEL in a plain scalar folds", "k: a\u0085  b\n", R"({"k":"a b"})", R"({"k":"a b"})", R"({"k":"a b"})"},
      {"an LS in double quotes is a line break kept as it is", "k: \"a\u2028b\"\n", R"({"k":"a\u2028b"})",
       R"({"k":"a\u2028b"})", R"({"k":"a\u2028b"})"},
      {"a PS in a plain scalar ends its line", "k: a\u2029  b\n", R"({"k":"a\u2029b"})", R"({"k":"a\u2029b"})",
       R"({"k":"a\u2029b"})"},
      {"a CR in a literal scalar ends its line", "k: |\n  a\r  b\n", R"({"k":"a\nb\n"})", R"({"k":"a\nb\n"})",
       R"({"k":"a\nb\n"})"},
      {"a sequence tagged !!omap", "o: !!omap [{b: 1}, {a: [2]}]\n", R"({"o":[{"b":1},{"a":[2]}]})",
       R"({"o":[{"b":1},{"a":[2]}]})", R"({"o":{"a":[2],"b":1}})"},
      {"an !!omap entry of two keys", "o: !!omap [{a: 1, b: 2}]\n", R"({"o":[{"a":1,"b":2}]})",
       R"({"o":[{"a":1,"b":2}]})", "!line 1, column 12: an entry of an !!omap is a mapping of one key"},
      {"an !!omap entry that is no mapping", "o: !!omap [a]\n", R"({"o":["a"]})", R"({"o":["a"]})",
       "!line 1, column 12: an entry of an !!omap is a mapping of one key"},
      {"an !!omap that repeats a key", "o: !!omap [{a: 1}, {a: 2}]\n", R"({"o":[{"a":1},{"a":2}]})",
       R"({"o":[{"a":1},{"a":2}]})", "!line 1, column 21: duplicate key \"a\""},
      {"a mapping tagged !!omap", "o: !!omap {a: 1}\n", R"({"o":{"a":1}})", R"({"o":{"a":1}})",
       "!line 1, column 4: Puppet's loader refuses a mapping tagged !!omap"},
      {"an alias of an !!omap merged", "b: &b !!omap [{x: 1}]\nv: {<<: *b, w: 2}\n",
       "!line 2, column 5: a merge key (<<) is not read here", "!not an alias of a list",
       R"({"b":{"x":1},"v":{"x":1,"w":2}})"},
      {"an !!omap written under a merge key", "v: {<<: !!omap [{x: 1}], w: 2}\n",
       "!line 1, column 5: a merge key (<<) is not read here", R"({"v":{"x":1,"w":2}})",
       R"({"v":{"<<":{"x":1},"w":2}})"},
      {"a key tagged !!merge", "b: &b {x: 1}\nv: {!!merge <<: *b, w: 2}\n",
       "!line 2, column 5: a merge key (<<) is not read here", R"({"b":{"x":1},"v":{"x":1,"w":2}})",
       R"({"b":{"x":1},"v":{"x":1,"w":2}})"},
      {"an anchored null key", "{&n ~: 1}", R"({"~":1})", "!line 1, column 2: the key \"~\" is null",
       "!line 1, column 2: the key \"~\" is null"},
      {"the non-specific tag", "k: ! 12\n", R"({"k":"12"})", R"({"k":"12"})", R"({"k":12})"},
      {"the non-specific tag on a quoted scalar", "k: ! 'yes'\n", R"({"k":"yes"})", R"({"k":"yes"})", R"({"k":true})"},
      {"a control character in a plain scalar",
       "k: a\x01"
       "b\n",
       "!line 1, column 5: a control character (U+0001)", "!line 1, column 5: a control character (U+0001)",
       "!line 1, column 5: a control character (U+0001)"},
      {"a DEL in double quotes, on the second line", "a: 1\nk: \"a\x7f\"\n",
       "!line 2, column 6: a control character (U+007F)", "!line 2, column 6: a control character (U+007F)",
       "!line 2, column 6: a control character (U+007F)"},
      {"a control character after a CR LF and a NEL", "a: 1\r\nb: 'x\u0085  \x01'\n",
       "!line 3, column 3: a control character (U+0001)", "!line 3, column 3: a control character (U+0001)",
       "!line 3, column 3: a control character (U+0001)"},
      {"a C1 control character in a block scalar", "k: |\n  \u00e9\u0080\n",
       "!line 2, column 4: a control character (U+0080)", "!line 2, column 4: a control character (U+0080)",
       "!line 2, column 4: a control character (U+0080)"},
      {"an empty key", "{: 1}", "!line 1, column 2: did not find expected node content",
       "!line 1, column 2: did not find expected node content",
       "!line 1, column 2: did not find expected node content"},
      {"a plain scalar beginning with a colon inside a flow mapping", "{a: :foo}",
       "!line 1, column 5: did not find expected node content", "!line 1, column 5: did not find expected node content",
       "!line 1, column 5: did not find expected node content"},
      {"an alias of no anchor", "a: *b\n", "!line 1, column 4: the alias *b names no anchor written before it",
       "!line 1, column 4: the alias *b names no anchor", "!line 1, column 4: the alias *b names no anchor"},
      {"a \\/ escape in double quotes, which go-yaml does not know", "k: \"a\\/b\"\n", R"({"k":"a/b"})",
       "!line 1, column 6: found unknown escape character \\/", R"({"k":"a/b"})"},
      {"a \\/ escape in a quoted key", "\"k\\/\": 1\n", R"({"k/":1})", "!line 1, column 3: found unknown escape",
       R"({"k/":1})"},
      {"a \\/ escape after properties on the line above and a wide character", "\u4e00: &x !!str\n  \"\u4e00\\/\"\n",
       R"({"\u4e00":"\u4e00/"})", "!line 2, column 5: found unknown escape character \\/", R"({"\u4e00":"\u4e00/"})"},
      {"an escaped backslash before a slash", "k: \"a\\\\/b\"\n", R"({"k":"a\\/b"})", R"({"k":"a\\/b"})",
       R"({"k":"a\\/b"})"},
      {"a backslash and a slash in single quotes, plain, and a comment between properties",
       "k: 'a\\/b'\nj: a\\/b\nl: &a # \"\\/\n  \"x\"\n", R"({"j":"a\\/b","k":"a\\/b","l":"x"})",
       R"({"j":"a\\/b","k":"a\\/b","l":"x"})", R"({"j":"a\\/b","k":"a\\/b","l":"x"})"},
  };
  for (const auto& c : cases) {
    for (auto [types, want] : {std::pair{YamlTypes::core, c.core}, std::pair{YamlTypes::beats, c.beats},
                               std::pair{YamlTypes::puppet, c.puppet}}) {
      const std::string row = std::string(c.name) + " (" + c.core + " | " + c.beats + " | " + c.puppet + ")";
      expect_read(read_yaml(c.yaml, types), want, row);
    }
  }
}

// As editors on Windows save a file, with CR LF line ends: every agent's
// loader skips one byte order mark before the text.
TEST(ReadYaml, OneByteOrderMarkBeforeTheTextIsNoPartOfIt) {
  const std::string mark(kUtf8ByteOrderMark);
  for (YamlTypes types : {YamlTypes::core, YamlTypes::beats, YamlTypes::puppet}) {
    auto got = read_yaml(mark + "a: 1\r\nb: [x]\r\n", types);
    ASSERT_TRUE(got) << got.error().to_string();
    EXPECT_EQ(*got, Json::parse(R"({"a":1,"b":["x"]})"));
    auto alone = read_yaml(mark, types);
    ASSERT_TRUE(alone) << alone.error().to_string();
    EXPECT_TRUE(alone->is_null());
  }
}

// A file saved twice with a mark: the loaders read the second mark as a
// character before the first line. The Beats' loader then refuses the file
// or drops a character of a key, so it is refused, naming the marks; libyaml
// (Puppet's and Vector's) reads a first line without a node as written, and
// the refusal of any other names the marks.
TEST(ReadYaml, TwoByteOrderMarksAreNamed) {
  const std::string marks = std::string(kUtf8ByteOrderMark) + std::string(kUtf8ByteOrderMark);
  const std::string beats_refusal =
      "the text begins with two byte order marks (EF BB BF EF BB BF), which the Beats' YAML loader misreads: it "
      "refuses the file or drops a character of a key; save it with one mark or none";
  struct Case {
    const char* name;
    std::string text;
    YamlTypes types;
    const char* want;  // the value as JSON, or the error
  };
  const Case cases[] = {
      {"Beats, a key on the first line", marks + "a: 1\r\nb: 2\r\n", YamlTypes::beats, nullptr},
      {"Beats, a comment on the first line", marks + "# c\na: 1\nb: 2\n", YamlTypes::beats, nullptr},
      {"Beats, one line", marks + "a: 1\n", YamlTypes::beats, nullptr},
      {"Puppet, a key on the first line", marks + "a: 1\r\nb: 2\r\n", YamlTypes::puppet,
       "the text begins with two byte order marks (EF BB BF EF BB BF), which Puppet's YAML loader reads as a "
       "character one column right of the lines below; save it with one mark or none: line 2, column 1: did not find "
       "expected <document start>"},
      {"Vector, a key on the first line", marks + "a: 1\nb: 2\n", YamlTypes::core,
       "the text begins with two byte order marks (EF BB BF EF BB BF), which Vector's YAML loader reads as a "
       "character one column right of the lines below; save it with one mark or none: line 2, column 1: did not find "
       "expected <document start>"},
      {"Puppet, a comment on the first line", marks + "# c\na: 1\nb: 2\n", YamlTypes::puppet, R"({"a":1,"b":2})"},
      {"Puppet, a blank first line", marks + "\r\na: 1\r\nb: 2\r\n", YamlTypes::puppet, R"({"a":1,"b":2})"},
      {"Vector, a comment on the first line", marks + "# c\na: 1\n", YamlTypes::core, R"({"a":1})"},
  };
  for (const Case& c : cases) {
    auto got = read_yaml(c.text, c.types);
    if (c.want == nullptr || std::string_view(c.want).starts_with("the text")) {
      ASSERT_FALSE(got) << c.name << " gave " << got->dump();
      EXPECT_EQ(got.error().to_string(), c.want == nullptr ? beats_refusal : c.want) << c.name;
      continue;
    }
    ASSERT_TRUE(got) << c.name << ": " << got.error().to_string();
    EXPECT_EQ(*got, Json::parse(c.want)) << c.name;
  }
}

// A mark that begins a later line, as where two files saved with one are
// joined: libyaml (under Psych and Vector's loader) skips it and reads the
// line one column right, where go-yaml reads it as a character of the line.
TEST(ReadYaml, AMarkBeginningALaterLine) {
  const std::string mark(kUtf8ByteOrderMark);
  // Every private-use character of the basic plane.
  std::string private_use;
  for (char32_t c = 0xE000; c <= 0xF8FF; ++c) append_utf8(private_use, c);
  struct Case {
    const char* name;
    std::string text;
    // The value as JSON, or after a '!' a part of the refusal.
    std::string go_yaml;
    std::string libyaml;
  };
  const Case cases[] = {
      {"a key", "filebeat.inputs: [1]\n" + mark + "output.console: {}\n",
       R"({"filebeat.inputs":[1],"\ufeffoutput.console":{}})", "!line 2, column 2: did not find expected key"},
      {"a key after the first", "x: 1\n" + mark + "filebeat.inputs: [1]\noutput: 2\n",
       R"({"x":1,"\ufefffilebeat.inputs":[1],"output":2})", "!did not find expected key"},
      {"a key and the same key marked", mark + "a: 1\r\n" + mark + "a: 2\r\n", R"({"a":1,"\ufeffa":2})",
       "!did not find expected key"},
      {"a flow item", "x: [1,\n" + mark + "2]\n", R"({"x":[1,"\ufeff2"]})", R"({"x":[1,2]})"},
      {"a line indented after the mark", "a:\n" + mark + "  b: 1\n", R"({"a":null,"\ufeff  b":1})", R"({"a":{"b":1}})"},
      {"a comment", "x: 1\n" + mark + "# c\nz: 2\n", "!line 3, column 1: could not find expected ':'",
       R"({"x":1,"z":2})"},
      {"a mark inside a line", "x: a" + mark + "b\n", R"({"x":"a\ufeffb"})", R"({"x":"a\ufeffb"})"},
      // The reader reads the mark through a character the text does not
      // hold; one that holds them all is refused.
      {"a text of every private-use character", "x: " + private_use + "\n" + mark + "# c\n",
       "!line 2, column 1: a byte order mark begins this line, which the Beats' YAML loader reads as a character",
       Json({{"x", private_use}}).dump()},
  };
  for (const YamlLoader& loader : yaml_loaders()) {
    for (const Case& c : cases) {
      const std::string& want = loader.keeps_later_marks ? c.go_yaml : c.libyaml;
      const std::string row = std::string(c.name) + " for " + std::string(loader.name);
      std::vector<YamlNote> notes;
      // Every row is checked, whichever fail before it.
      if (!expect_read(read_yaml(c.text, loader.types, &notes), want, row)) continue;
      EXPECT_TRUE(notes.empty()) << row << ": " << (notes.empty() ? "" : notes.front().text);
    }
  }
}

// A note stands under every top-level key whose value holds the scalar,
// through an alias or a merge, once under each: a reader that imports some
// keys only sees it under those.
TEST(ReadYaml, ANoteStandsUnderEachTopLevelKeyThatHoldsTheValue) {
  std::vector<YamlNote> notes;
  auto got = read_yaml(
      "extra::base: &b\n  t: 12:30:00\n  s: :sym\ntelegraf::inputs:\n  exec: {<<: *b}\n  mem: *b\n  cpu: {f: *b}\n",
      YamlTypes::puppet, &notes);
  ASSERT_TRUE(got) << got.error().to_string();
  EXPECT_EQ((*got)["telegraf::inputs"]["exec"]["t"], "12:30:00");
  std::vector<std::string> seen;
  for (const YamlNote& note : notes) seen.push_back(note.key + " | " + note.text);
  const std::string t =
      "line 2, column 6: t: 12:30:00 is kept as text: Puppet's loader reads it as a number in base "
      "60; check it";
  const std::string s =
      "line 3, column 6: s: :sym is a Ruby symbol to Puppet's loader, which Puppet's lookup refuses as a value; "
      "write it in quotes";
  EXPECT_EQ(seen, (std::vector<std::string>{"extra::base | " + t, "telegraf::inputs | " + t, "extra::base | " + s,
                                            "telegraf::inputs | " + s}));
  for (const YamlNote& note : notes) EXPECT_EQ(note.refuses, note.text == s) << note.text;
}

// A value the agent refuses to use is noted only where the document read
// holds it: a merged one that a key of the mapping's own replaces never
// reaches the agent.
TEST(ReadYaml, ARefusingNoteStandsOnlyWhereTheValueReadHoldsIt) {
  struct Case {
    const char* name;
    std::string yaml;
    std::vector<std::string> keys;  // the top-level keys of the refusing notes, in order
  };
  const Case cases[] = {
      {"merged and replaced", "m: &m {a: !ruby/symbol x, b: 1}\nv: {<<: *m, a: 2}\n", {"m"}},
      {"merged and kept", "m: &m {a: !ruby/symbol x, b: 1}\nv: {<<: *m, b: 2}\n", {"m", "v"}},
      {"merged from a list, replaced", "v:\n  <<: [{a: !ruby/symbol x}, {a: 1}]\n  a: 2\n", {}},
      {"through an alias in a list", "a: &a [!ruby/symbol x]\nb: [1, *a]\n", {"a", "b"}},
      {"a merged boolean key", "m: &m {k: {on: 1}}\nv: {<<: *m}\nw: {<<: *m, k: 1}\n", {"m", "v"}},
      {"a value replaced by a later key before a merge", "v: {a: !ruby/symbol x, <<: {a: 1}}\n", {}},
      {"merged under a key that a list replaces", "m: &m {k: {a: !ruby/symbol x}}\nv: {<<: *m, k: [1]}\n", {"m"}},
      {"a merged boolean key under a key that a list replaces",
       "m: &m {k: {a: {on: 1}}}\nv: {<<: *m, k: [1]}\n",
       {"m"}},
      {"merged under a long number key that a list replaces",
       "m: &m {k: {'99999999999999999999999': !ruby/symbol x}}\nv: {<<: *m, k: [1]}\n",
       {"m"}},
      {"merged and replaced by the same text quoted", "m: &m {a: !ruby/symbol x}\nv: {<<: *m, a: 'x'}\n", {"m"}},
      {"written, then replaced by a merge of the same text quoted", "v: {a: !ruby/symbol x, <<: {a: 'x'}}\n", {}},
      {"merged and replaced below by the same text quoted",
       "m: &m {k: {a: !ruby/symbol x}}\nv: {<<: *m, k: {a: 'x'}}\n",
       {"m"}},
  };
  for (const Case& c : cases) {
    std::vector<YamlNote> notes;
    auto got = read_yaml(c.yaml, YamlTypes::puppet, &notes);
    ASSERT_TRUE(got) << c.name << ": " << got.error().to_string();
    std::vector<std::string> keys;
    for (const YamlNote& note : notes) {
      if (note.refuses) keys.push_back(note.key);
    }
    EXPECT_EQ(keys, c.keys) << c.name;
  }
}

// Puppet's loader types keys as it types values: two spellings of one
// integer, boolean or float are one key, which a layer would hold twice; a
// date or time key makes it refuse the file; below the top level, a boolean
// key makes Puppet's lookup refuse the value. Vector's keys are their text.
// Keys as Puppet's data files have them, and the Ruby tags of keys and
// values: a symbol key is its name, any other Ruby class's tag makes the
// file fail to load.
TEST(ReadYaml, TypedKeysAndRubyTagsAsPuppetLoadsThem) {
  struct Case {
    const char* name;
    std::string yaml;
    // Puppet's document as JSON, or after '!' a part of its refusal, or after
    // '?' a part of a note that refuses the value under "m".
    const char* puppet;
    const char* vector;
  };
  const Case cases[] = {
      {"0x1 and 1", "m: {0x1: a, 1: b}\n", "!line 1, column 13: duplicate key \"1\": Puppet's YAML loader reads it as",
       R"({"m":{"0x1":"a","1":"b"}})"},
      {"010 and 8", "m: {010: a, 8: b}\n", "!duplicate key \"8\"", R"({"m":{"010":"a","8":"b"}})"},
      {"1_000 and 1000", "1_000: a\n1000: b\n", "!line 2, column 1: duplicate key \"1000\"",
       R"({"1_000":"a","1000":"b"})"},
      {"yes and true", "yes: a\ntrue: b\n", "!duplicate key \"true\"", R"({"yes":"a","true":"b"})"},
      {"1.0 and 1.00", "1.0: a\n1.00: b\n", "!duplicate key \"1.00\"", R"({"1.0":"a","1.00":"b"})"},
      {"!!int 1 and 1", "!!int 1: a\n0b1: b\n", "!duplicate key \"0b1\"", R"({"1":"a","0b1":"b"})"},
      {"the integer 1 and the float 1.0 are two keys", "1: a\n1.0: b\n", R"({"1":"a","1.0":"b"})",
       R"({"1":"a","1.0":"b"})"},
      {"a quoted key is text", "'1': a\n0x1: b\n'yes': c\ntrue: d\n", R"({"1":"a","0x1":"b","yes":"c","true":"d"})",
       R"({"1":"a","0x1":"b","yes":"c","true":"d"})"},
      {"a date key", "m: {2024-01-31: a}\n",
       "!line 1, column 5: the key \"2024-01-31\" is a date to Puppet's loader, which its safe loading refuses",
       R"({"m":{"2024-01-31":"a"}})"},
      {"a time key at the top", "2001-12-14T21:59:43Z: a\n", "!the key \"2001-12-14T21:59:43Z\" is a timestamp",
       R"({"2001-12-14T21:59:43Z":"a"})"},
      {"a quoted date key", "'2024-01-31': a\n", R"({"2024-01-31":"a"})", R"({"2024-01-31":"a"})"},
      {"a boolean key below the top", "m: {on: a}\n",
       "?line 1, column 5: the key \"on\" is the boolean true to Puppet's loader, which Puppet's lookup refuses as a "
       "key",
       R"({"m":{"on":"a"}})"},
      {"a boolean key at the top", "on: a\n", R"({"on":"a"})", R"({"on":"a"})"},
      {"a symbol key is its name", ":telegraf::inputs: a\nm:\n  :b: 1\n  :\"c d\": 2\n  :'e': 3\n",
       R"({"telegraf::inputs":"a","m":{"b":1,"c d":2,"e":3}})",
       R"({":telegraf::inputs":"a","m":{":b":1,":\"c d\"":2,":'e'":3}})"},
      {"a tagged symbol key is its name", "m: {!ruby/symbol b: 1, !ruby/sym:x c: 2}\n", R"({"m":{"b":1,"c":2}})",
       R"({"m":{"b":1,"c":2}})"},
      {"a symbol key and its name", "m:\n  :a: 1\n  a: 2\n", "!line 3, column 3: duplicate key \"a\": Puppet's",
       R"({"m":{":a":1,"a":2}})"},
      {"a quoted key is no symbol", "m: {':a': 1, a: 2}\n", R"({"m":{":a":1,"a":2}})", R"({"m":{":a":1,"a":2}})"},
      {"a key tagged with a Ruby class", "m: {!ruby/regexp /x/: a}\n",
       "!line 1, column 5: the key \"/x/\" has the tag !ruby/regexp, which asks Puppet's loader for a Ruby object, "
       "which its safe loading refuses",
       R"({"m":{"/x/":"a"}})"},
      {"a value tagged !ruby/regexp", "m: {k: !ruby/regexp /a+/}\n",
       "!line 1, column 8: k: the tag !ruby/regexp asks Puppet's loader for a Ruby object, which its safe loading "
       "refuses; write the value without it",
       R"({"m":{"k":"/a+/"}})"},
      {"a quoted value tagged !ruby/range", "m: {k: !ruby/range '1..2'}\n", "!k: the tag !ruby/range asks",
       R"({"m":{"k":"1..2"}})"},
      {"a mapping tagged !ruby/object", "m: !ruby/object:Foo {a: 1}\n",
       "!line 1, column 4: m: the tag !ruby/object:Foo", R"({"m":{"a":1}})"},
      {"a mapping tagged !ruby/hash, through an alias", "a: &a !ruby/hash:Foo {a: 1}\nm: {k: *a}\n",
       "!a: the tag !ruby/hash:Foo", R"({"a":{"a":1},"m":{"k":{"a":1}}})"},
      {"a sequence tagged !ruby/array", "m: {k: !ruby/array:Foo [1]}\n", "!k: the tag !ruby/array:Foo",
       R"({"m":{"k":[1]}})"},
      {"an anchored value is loaded though no alias takes it", "a: &x !ruby/struct:S {b: 1}\nm: 1\n",
       "!a: the tag !ruby/struct:S", R"({"a":{"b":1},"m":1})"},
      // Psych reads most of its Ruby tags by the node's kind: a sequence is an
      // array but under !ruby/array: and !seq:, a mapping is a hash under a
      // tag that asks for no class of its own.
      {"a sequence tagged !ruby/array without a class", "m: {k: !ruby/array [1, 2]}\n", R"({"m":{"k":[1,2]}})",
       R"({"m":{"k":[1,2]}})"},
      {"a sequence tagged with the class Set", "m: {k: !ruby/object:Set [1, 2]}\n", R"({"m":{"k":[1,2]}})",
       R"({"m":{"k":[1,2]}})"},
      {"a mapping tagged !ruby/array", "m: {k: !ruby/array {a: 1}}\n", R"({"m":{"k":{"a":1}}})",
       R"({"m":{"k":{"a":1}}})"},
      {"a mapping tagged !ruby/hash and !seq:Foo", "m: {k: !ruby/hash {a: 1}, j: !seq:Foo {b: 2}}\n",
       R"({"m":{"k":{"a":1},"j":{"b":2}}})", R"({"m":{"k":{"a":1},"j":{"b":2}}})"},
      {"a mapping tagged with the class Hash", "m: !ruby/object:Hash {a: 1}\n", R"({"m":{"a":1}})", R"({"m":{"a":1}})"},
      {"a key tagged !ruby/array", "m: {!ruby/array 010: a}\n", R"({"m":{"8":"a"}})", R"({"m":{"010":"a"}})"},
      {"a sequence tagged !seq: with a class", "m: {k: !seq:Foo [1]}\n", "!k: the tag !seq:Foo asks",
       R"({"m":{"k":[1]}})"},
      {"a mapping tagged !ruby/hash-with-ivars", "m: !ruby/hash-with-ivars {a: 1}\n",
       "!m: the tag !ruby/hash-with-ivars asks Puppet's loader for the hash its member \"elements\" holds",
       R"({"m":{"a":1}})"},
      // A module Puppet's lookup hands a hash to names its number keys as
      // Ruby writes numbers.
      {"number keys below the top are named as Ruby writes them",
       "m: {010: a, 0x1F: b, 0b101: c, +7: d, 1_000: e, -3: f, 1.50: g, 2.5e+3: h, -0.0: i, 1.0e+20: j, "
       "0.00001: k, ! 011: l}\n",
       R"({"m":{"8":"a","31":"b","5":"c","7":"d","1000":"e","-3":"f","1.5":"g","2500.0":"h","-0.0":"i",)"
       R"("1.0e+20":"j","1.0e-05":"k","9":"l"}})",
       R"({"m":{"010":"a","0x1F":"b","0b101":"c","+7":"d","1_000":"e","-3":"f","1.50":"g","2.5e+3":"h","-0.0":"i",)"
       R"("1.0e+20":"j","0.00001":"k","011":"l"}})"},
      {"a number key at the top is a lookup key as written", "010: a\n", R"({"010":"a"})", R"({"010":"a"})"},
      {"a number key and the text it is named by", "m: {010: a, '8': b}\n",
       "!line 1, column 13: duplicate key \"8\": Puppet's YAML loader reads it as a key of another kind than one "
       "before "
       "it, which a layer names the same",
       R"({"m":{"010":"a","8":"b"}})"},
      {"the integer 1 and the float 1.0 are two keys below the top", "m: {1: a, 1.0: b}\n",
       R"({"m":{"1":"a","1.0":"b"}})", R"({"m":{"1":"a","1.0":"b"}})"},
      {".inf and .Inf", "m: {.inf: a, .Inf: b}\n",
       "!line 1, column 14: duplicate key \".Inf\": Puppet's YAML loader reads it as the same key as one before it",
       R"({"m":{".inf":"a",".Inf":"b"}})"},
      {"-.inf and a float past the range", "m: {-.inf: a, -1.0e+999: b}\n", "!duplicate key \"-1.0e+999\"",
       R"({"m":{"-.inf":"a","-1.0e+999":"b"}})"},
      {".inf below the top", "m: {.inf: a}\n",
       "?line 1, column 5: the key \".inf\" is a number to Puppet's loader that no layer can name (.inf has no JSON "
       "form); write it in quotes",
       R"({"m":{".inf":"a"}})"},
      {".nan at the top is a lookup key as written", ".nan: a\n", R"({".nan":"a"})", R"({".nan":"a"})"},
      {"an integer key past 64 bits", "m: {99999999999999999999: a}\n",
       "?the key \"99999999999999999999\" is a number to Puppet's loader that no layer can name (integer out of range",
       R"({"m":{"99999999999999999999":"a"}})"},
      {"a key in base 60", "m: {1:30: a}\n",
       "?line 1, column 5: the key \"1:30\" may not be the key Puppet's lookup hands on: Puppet's loader reads it as a "
       "number in base 60; write it in quotes",
       R"({"m":{"1:30":"a"}})"},
      {"a key the loader's versions read apart", "m:\n  1,000: a\n",
       "?the key \"1,000\" may not be the key Puppet's lookup hands on: YAML 1.1 loaders read this form differently",
       R"({"m":{"1,000":"a"}})"},
      // Psych's safe loading makes a set of a mapping tagged as one and
      // refuses it, empty or not; a sequence tagged so is a list to it.
      {"an empty set", "m: !!set {}\n",
       "!line 1, column 4: m: a set's tag (!!set, !set) asks Puppet's loader for a set, which its safe loading "
       "refuses, empty or not; write the mapping without it",
       R"({"m":{}})"},
      {"a set in Psych's spelling", "m: {k: !set {a: null}}\n", "!k: a set's tag", R"({"m":{"k":{"a":null}}})"},
      {"a sequence tagged as a set", "m: !!set [a]\n", R"({"m":["a"]})", R"({"m":["a"]})"},
      {"a sequence in Psych's spelling of an omap", "m: !omap [{a: 1}]\n", R"({"m":{"a":1}})", R"({"m":[{"a":1}]})"},
      // Psych makes a string of a mapping tagged as one: its member "str",
      // the others set on it, which fails on a value Ruby keeps frozen.
      {"a mapping tagged as a string", "m: !ruby/string {a: 1}\n",
       "!line 1, column 4: m: a string's tag (!!str, !str, !ruby/string) on a mapping asks Puppet's loader for its "
       "member \"str\", which it lacks",
       R"({"m":{"a":1}})"},
      {"a mapping tagged as a string, its member str", "m: !str {str: abc}\n", R"({"m":"abc"})",
       R"({"m":{"str":"abc"}})"},
      {"a mapping tagged as a string, other members beside str", "m: !!str {x: 1, str: [1, 2]}\n", R"({"m":[1,2]})",
       R"({"m":{"x":1,"str":[1,2]}})"},
      {"an empty mapping tagged as a string", "m: !str {}\n", R"({"m":null})", R"({"m":{}})"},
      {"a mapping tagged as a string, a number beside other members", "m: !str {str: 1, x: 2}\n",
       "!m: a string's tag (!!str, !str, !ruby/string) on a mapping asks Puppet's loader to set its other members "
       "on its member \"str\", which it cannot on 1",
       R"({"m":{"str":1,"x":2}})"},
      {"a mapping tagged as a string, a date beside str", "m: !str {str: abc, x: 2001-01-01}\n",
       "!x: 2001-01-01 is a date", R"({"m":{"str":"abc","x":"2001-01-01"}})"},
      {"a key in Psych's spelling of a string", "m: {!str 010: a}\n", R"({"m":{"010":"a"}})", R"({"m":{"010":"a"}})"},
      // Psych's own spellings of !!binary and !!float, which Vector's loader
      // keeps as tags of the document's own: a top-level key is the text
      // decoded, which Puppet's lookup finds.
      {"keys in Psych's spelling of a binary", "!binary dGVsZWdyYWY6OmE=: 1\nm: {!binary aGk=: a}\n",
       R"({"telegraf::a":1,"m":{"hi":"a"}})", R"({"dGVsZWdyYWY6OmE=":1,"m":{"aGk=":"a"}})"},
      {"a binary key and the text it decodes to", "m: {!binary aGk=: a, hi: b}\n",
       "!line 1, column 22: duplicate key \"hi\": Puppet's YAML loader reads it as the same key",
       R"({"m":{"aGk=":"a","hi":"b"}})"},
      {"a key in Psych's spelling of a float", "m: {!float 1: a, 2: b}\n", R"({"m":{"1.0":"a","2":"b"}})",
       R"({"m":{"1":"a","2":"b"}})"},
      {"a key that is no float, as its tag asks", "m: {!float abc: a}\n",
       "!line 1, column 5: the key \"abc\": abc is not a float, as its tag !!float asks", R"({"m":{"abc":"a"}})"},
      {"a key that is no float at the top", "!!float abc: a\n",
       "!line 1, column 1: the key \"abc\": abc is not a float, as its tag !!float asks", R"({"abc":"a"})"},
      // Loaded as a text of bytes, which no layer can hold: no number.
      {"a binary key that is no UTF-8 text", "m: {!!binary //79: a}\n",
       "?line 1, column 5: the key \"//79\": the !!binary value decodes to bytes that are not UTF-8 text",
       R"({"m":{"//79":"a"}})"},
  };
  for (const auto& c : cases) {
    std::vector<YamlNote> notes;
    auto got = read_yaml(c.yaml, YamlTypes::puppet, &notes);
    auto vector = read_yaml(c.yaml, YamlTypes::core);
    if (vector) {
      EXPECT_EQ(*vector, Json::parse(c.vector)) << c.name;
    } else {
      ADD_FAILURE() << c.name << ": " << vector.error().to_string();
    }
    if (c.puppet[0] == '!') {
      EXPECT_FALSE(got) << c.name << ": " << (got ? got->dump() : "");
      if (!got) EXPECT_NE(got.error().to_string().find(c.puppet + 1), std::string::npos) << got.error().to_string();
      continue;
    }
    if (!got) {
      ADD_FAILURE() << c.name << ": " << got.error().to_string();
      continue;
    }
    if (c.puppet[0] == '?') {
      ASSERT_EQ(notes.size(), 1u) << c.name;
      EXPECT_TRUE(notes[0].refuses) << c.name;
      EXPECT_EQ(notes[0].key, "m") << c.name;
      EXPECT_NE(notes[0].text.find(c.puppet + 1), std::string::npos) << notes[0].text;
      continue;
    }
    EXPECT_EQ(*got, Json::parse(c.puppet)) << c.name;
    EXPECT_TRUE(notes.empty()) << c.name << ": " << (notes.empty() ? "" : notes[0].text);
  }
}

// Psych tells keys apart by kind, as Ruby's hashes do, merged ones too: a
// number key beside the text it is named by is two keys to it, which a layer
// would name alike; the same number, merged or written, is one.
TEST(ReadYaml, PuppetTellsKeysApartByKind) {
  struct Case {
    const char* name;
    std::string yaml;
    const char* puppet;  // as JSON, or after '!' a part of the refusal
  };
  const Case cases[] = {
      {"a merged number key and the text it is named by", "d: &d {010: a}\nm: {<<: *d, '8': b}\n",
       "!line 2, column 13: duplicate key \"8\": Puppet's YAML loader reads it as a key of another kind"},
      {"a text key and a number merged after it", "d: &d {010: a}\nm: {'8': b, <<: *d}\n",
       "!line 2, column 13: duplicate key \"8\": Puppet's YAML loader reads it as a key of another kind"},
      {"a number merged from a list beside its text", "d: &d {0x8: a}\nm: {<<: [{x: 1}, *d], '8': b}\n",
       "!duplicate key \"8\""},
      {"a merged number key replaced by the same number", "d: &d {010: a}\nm: {<<: *d, 8: b}\n",
       R"({"d":{"8":"a"},"m":{"8":"b"}})"},
      {"a merged text key replaced by the same text", "d: &d {'8': a}\nm: {<<: *d, '8': b}\n",
       R"({"d":{"8":"a"},"m":{"8":"b"}})"},
      {"a number and its spelling quoted", "m: {0x1F: a, '0x1F': b}\n", R"({"m":{"31":"a","0x1F":"b"}})"},
      {"a number and its spelling quoted at the top, both named as written", "0x1F: a\n'0x1F': b\n",
       "!line 2, column 1: duplicate key \"0x1F\": Puppet's YAML loader reads it as a key of another kind"},
      {"a text quoted and plain", "m: {'a': 1, a: 2}\n",
       "!line 1, column 13: duplicate key \"a\": Puppet's YAML loader reads it as the same key as one before it"},
  };
  for (const Case& c : cases) expect_read(read_yaml(c.yaml, YamlTypes::puppet), c.puppet, c.name);
}

TEST(ReadYaml, CharactersBeyondTheBasicPlane) {
  auto escaped = read_yaml("k: \"a\\U0001F600b \\U0001f601\"\nj: \"\xF0\x9F\x98\x82\"\n");
  ASSERT_TRUE(escaped) << escaped.error().to_string();
  EXPECT_EQ((*escaped)["k"],
            "a\xF0\x9F\x98\x80"
            "b \xF0\x9F\x98\x81");
  EXPECT_EQ((*escaped)["j"], "\xF0\x9F\x98\x82");
  // Outside double quotes an escape is text as written.
  auto plain = read_yaml("k: a\\ud83d\\ude00\nj: '\\ud83d\\ude00'\n");
  ASSERT_TRUE(plain) << plain.error().to_string();
  EXPECT_EQ((*plain)["k"], "a\\ud83d\\ude00");
  EXPECT_EQ((*plain)["j"], "\\ud83d\\ude00");
  // The agents' parsers take no half of a surrogate pair for a character,
  // not even two halves side by side.
  for (const char* half :
       {"k: \"\\ud83d\\ude00\"\n", "k: \"\\ud83d\"\n", "k: \"\\ude00\"\n", "k: \"\\ud83d\\u0041\"\n"}) {
    auto got = read_yaml(half);
    ASSERT_FALSE(got) << half;
    EXPECT_NE(got.error().to_string().find("found invalid Unicode character escape code"), std::string::npos)
        << half << got.error().to_string();
  }
}

TEST(ReadYaml, ImplicitKeysAreCountedInCharacters) {
  std::string cjk;
  for (int i = 0; i < 400; ++i) cjk += "\xE4\xB8\x80";  // U+4E00, three bytes
  auto top = read_yaml(cjk + ": 1\nb: 2\n");
  ASSERT_TRUE(top) << top.error().to_string();
  EXPECT_EQ(*top, Json({{cjk, 1}, {"b", 2}}));
  auto nested = read_yaml("a:\n  - " + cjk + ": x\n    c: y\n");
  ASSERT_TRUE(nested) << nested.error().to_string();
  EXPECT_EQ((*nested)["a"][0], Json({{cjk, "x"}, {"c", "y"}}));
  std::string ascii(1025, 'k');
  auto too_long = read_yaml(ascii + ": 1\n");
  EXPECT_FALSE(too_long);
}

TEST(ReadYaml, KeysBecomeText) {
  auto got = read_yaml("5: a\ntrue: b\n0x1F: c\n");
  ASSERT_TRUE(got) << got.error().to_string();
  EXPECT_EQ(*got, Json::parse(R"({"5":"a","true":"b","0x1F":"c"})"));
}

// go-yaml types a plain key as it types a value, and the Beats'
// configuration library takes text keys alone: a key read as a boolean or
// a number is refused, naming it, where Vector keeps it as text. go-yaml
// also refuses a document claiming a YAML version other than 1.1.
TEST(ReadYaml, KeysAndDirectivesTheBeatsLoaderRefuses) {
  struct Case {
    std::string yaml;
    std::string core;   // the document as JSON
    std::string beats;  // as JSON, or after a '!' a part of the refusal
  };
  const Case cases[] = {
      {"y: 1\n", R"({"y":1})", "!line 1, column 1: the key \"y\" is a boolean to the Beats' YAML loader"},
      {"a: 0\nN: 1\n", R"({"N":1,"a":0})", "!line 2, column 1: the key \"N\" is a boolean"},
      {"on: 1\n", R"({"on":1})", "!the key \"on\" is a boolean"},
      {"{a: {Off: 1}}\n", R"({"a":{"Off":1}})", "!line 1, column 6: the key \"Off\" is a boolean"},
      {"true: 1\n", R"({"true":1})", "!the key \"true\" is a boolean"},
      {"1: a\n", R"({"1":"a"})", "!line 1, column 1: the key \"1\" is a number"},
      {"- 0x1F: a\n", R"([{"0x1F":"a"}])", "!the key \"0x1F\" is a number"},
      {"1_000: a\n", R"({"1_000":"a"})", "!the key \"1_000\" is a number"},
      {"1.5: a\n", R"({"1.5":"a"})", "!the key \"1.5\" is a number"},
      {"!!str 1: a\n'y': b\n\"on\": c\n", R"({"1":"a","on":"c","y":"b"})", R"({"1":"a","on":"c","y":"b"})"},
      {"yes please: 1\n2001-12-14: t\n", R"({"2001-12-14":"t","yes please":1})",
       R"({"2001-12-14":"t","yes please":1})"},
      {"%YAML 1.2\n---\na: 1\n", R"({"a":1})", "!line 1, column 1: %YAML 1.2: the Beats' YAML loader reads YAML 1.1"},
      {"%YAML 1.1\n---\na: 1\n", R"({"a":1})", R"({"a":1})"},
      // Floats to go-yaml that the reader keeps as text or refuses as values.
      {"a: 0\n08: 1\n", R"({"08":1,"a":0})", "!line 2, column 1: the key \"08\" is a number to the Beats' YAML loader"},
      {"09: 1\n", R"({"09":1})", "!the key \"09\" is a number"},
      {".inf: 1\n", R"({".inf":1})", "!the key \".inf\" is a number"},
      {"{a: {-.Inf: 1}}\n", R"({"a":{"-.Inf":1}})", "!line 1, column 6: the key \"-.Inf\" is a number"},
      {"+.INF: 1\n", R"({"+.INF":1})", "!the key \"+.INF\" is a number"},
      {".nan: 1\n", R"({".nan":1})", "!the key \".nan\" is a number"},
      {".NaN: 1\n", R"({".NaN":1})", "!the key \".NaN\" is a number"},
      {"0777777777777777777777777: 1\n", R"({"0777777777777777777777777":1})", "!is a number"},
      // A decimal past 64 bits is a float to go-yaml, and 0_8 is 08 once its
      // '_' is dropped, as go-yaml drops it before it tries a float.
      {"18446744073709551616: 1\n", R"({"18446744073709551616":1})",
       "!line 1, column 1: the key \"18446744073709551616\" is a number"},
      {"0_8: 1\n", R"({"0_8":1})", "!the key \"0_8\" is a number"},
      {"!!float .inf: 1\n", R"({".inf":1})", "!the key \".inf\" is a number"},
      // Text to go-yaml: not in its table of special floats, past the range of
      // its integer parsers without being a decimal, or quoted.
      // Past the range of a double: Go's ParseFloat refuses it, and go-yaml
      // keeps the text, the digits after a leading 0 octal or not.
      {"1e999: 1\n-1e999: 2\n", R"({"1e999":1,"-1e999":2})", R"({"1e999":1,"-1e999":2})"},
      {"0" + std::string(400, '9') + ": 1\n", R"({"0)" + std::string(400, '9') + R"(":1})",
       R"({"0)" + std::string(400, '9') + R"(":1})"},
      {".iNf: 1\n0x1_0000_0000_0000_0000: 2\n'08': 3\n\".nan\": 4\n",
       R"({".iNf":1,"0x1_0000_0000_0000_0000":2,"08":3,".nan":4})",
       R"({".iNf":1,"0x1_0000_0000_0000_0000":2,"08":3,".nan":4})"},
      // A tagged key as go-yaml reads it: refused as the value would be, or
      // the text the tag gives.
      {"!!null 30s: 1\n", R"({"30s":1})",
       "!line 1, column 1: the key \"30s\": 30s is not null, as its tag !!null asks"},
      {"!!binary aGVsbG8=: 1\n", R"({"aGVsbG8=":1})", R"({"hello":1})"},
      {"!!binary aGVsbG8=: 1\nhello: 2\n", R"({"aGVsbG8=":1,"hello":2})", "!line 2, column 1: duplicate key \"hello\""},
      {"!!binary 1.5: 1\n", R"({"1.5":1})",
       "!line 1, column 1: the key \"1.5\": the !!binary value is not base64 text"},
      {"!!merge y: 1\n!!merge 1: 2\n", R"({"y":1,"1":2})", R"({"y":1,"1":2})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.yaml);
    auto core = read_yaml(c.yaml);
    ASSERT_TRUE(core) << core.error().to_string();
    EXPECT_EQ(*core, Json::parse(c.core));
    auto beats = read_yaml(c.yaml, YamlTypes::beats);
    if (c.beats[0] == '!') {
      ASSERT_FALSE(beats) << beats->dump();
      EXPECT_NE(beats.error().to_string().find(c.beats.substr(1)), std::string::npos) << beats.error().to_string();
    } else {
      ASSERT_TRUE(beats) << beats.error().to_string();
      EXPECT_EQ(*beats, Json::parse(c.beats));
    }
  }
}

// go-yaml and Psych read a text's first document and never parse the rest;
// Vector's loader reads every document and refuses a second one. Whatever a
// later document holds is noted, as the agent never sees it.
TEST(ReadYaml, TheYaml11LoadersReadTheFirstDocumentAlone) {
  struct Case {
    const char* name;
    std::string yaml;
    const char* value;  // JSON, for the Beats and Puppet alike
    std::vector<std::string> notes;
    const char* vector_error;  // a part of it
  };
  const std::string not_read = " is not imported: the Beats' YAML loader reads the first document alone";
  const Case cases[] = {
      {"an empty second document", "a: 1\n---\n", R"({"a": 1})", {}, "line 3, column 1: several documents"},
      {"comments after the marker", "a: 1\n--- # end\n# more\n", R"({"a": 1})", {}, "several documents"},
      {"a second document",
       "a: 1\n---\nb: 2\n",
       R"({"a": 1})",
       {"line 3, column 1: document 2" + not_read},
       "line 3, column 1: several documents; one is expected"},
      {"an empty first document",
       "---\n---\nb: 2\n",
       "null",
       {"line 3, column 1: document 2" + not_read},
       "several documents"},
      {"an explicit end, then a document",
       "a: 1\n...\n--- x\n",
       R"({"a": 1})",
       {"line 3, column 5: document 2" + not_read},
       "several documents"},
      {"a null written in the third",
       "a: 1\n---\n---\n~\n",
       R"({"a": 1})",
       {"line 4, column 1: document 3" + not_read},
       "several documents"},
      {"two documents with something",
       "a: 1\n--- [x]\n--- {y: 1}\n",
       R"({"a": 1})",
       {"line 2, column 5: document 2" + not_read, "line 3, column 5: document 3" + not_read},
       "several documents"},
      {"the second not valid YAML",
       "a: 1\n---\nb: [1\n",
       R"({"a": 1})",
       {"line 4, column 1: document 2" + not_read +
        " (nor is this one valid YAML: line 4, column 1: did not find "
        "expected ',' or ']' (while parsing a flow sequence at line 3, column 4))"},
       "did not find expected ',' or ']'"},
      {"a comma after the document",
       "\"x\"\n  , y",
       R"("x")",
       {"line 2, column 3: document 2" + not_read +
        " (nor is this one valid YAML: line 2, column 3: did not find expected <document start>)"},
       "line 2, column 3: did not find expected <document start>"},
      {"a directive of the second document",
       "a: 1\n---\n%YAML 1.2\n---\nb: 2\n",
       R"({"a": 1})",
       {"line 5, column 1: document 3" + not_read},
       "several documents"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const YamlTypes types : {YamlTypes::beats, YamlTypes::puppet}) {
      std::vector<YamlNote> notes;
      auto got = read_yaml(c.yaml, types, &notes);
      ASSERT_TRUE(got) << got.error().to_string();
      EXPECT_EQ(*got, Json::parse(c.value));
      std::vector<std::string> seen;
      for (const YamlNote& note : notes) {
        EXPECT_EQ(note.key, "");
        EXPECT_FALSE(note.refuses);
        std::string text = note.text;
        if (types == YamlTypes::puppet) {
          const std::string puppet = "Puppet's YAML loader";
          const auto at = text.find(puppet);
          if (at != std::string::npos) text.replace(at, puppet.size(), "the Beats' YAML loader");
        }
        seen.push_back(text);
      }
      EXPECT_EQ(seen, c.notes);
    }
    auto vector = read_yaml(c.yaml, YamlTypes::core);
    ASSERT_FALSE(vector) << vector->dump();
    EXPECT_NE(vector.error().to_string().find(c.vector_error), std::string::npos) << vector.error().to_string();
  }
}

TEST(ReadYaml, EmptyTextIsNull) {
  for (const char* text : {"", "# only a comment\n"}) {
    auto got = read_yaml(text);
    ASSERT_TRUE(got) << text;
    EXPECT_TRUE(got->is_null()) << text;
  }
}

// Anchors a0 to a{levels - 1} under keys of those names, each a list of ten
// of the one before: a{k} stands for 11...1 (k + 1 ones) nodes. Nine levels
// pass the bound of a million.
std::string alias_levels(int levels) {
  std::string text = "a0: &a0 [x, x, x, x, x, x, x, x, x, x]\n";
  for (int i = 1; i < levels; ++i) {
    const std::string prev = "*a" + std::to_string(i - 1);
    text += "a" + std::to_string(i) + ": &a" + std::to_string(i) + " [";
    for (int j = 0; j < 10; ++j) text += (j ? ", " : "") + prev;
    text += "]\n";
  }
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
      {"a lone comma", ",\n", "line 1, column 1: did not find expected node content"},
      {"a comma before a mapping", ", type: log\n  paths: [/x]\n", "line 1, column 1: did not find expected node"},
      {"a comma after a document", "\"x\"\n  , y", "line 2, column 3: did not find expected <document start>"},
      {"a comma before a carriage return", ",\r$>", "line 1, column 1: did not find expected node content"},
      {"a tag asking for null", "v: !!null x", "line 1, column 4: v: x is not null, as its tag !!null asks"},
      {"a tag asking for an integer", "v: [!!int .inf]", "v: .inf is not an integer, as its tag !!int asks"},
      {"mapping key", "? [a, b]\n: 1\n", "a mapping key is not a scalar"},
      {"syntax", "a: [1, 2\n", "line "},
      {"not UTF-8", "a: \xff\xfe\n", "not valid UTF-8"},
      {"a NUL in a plain scalar", std::string("a: 1\nk: a\0x41b\n", 17), "line 2: a NUL character"},
      {"a NUL in a quoted scalar", std::string("k: \"a\0_b\"\n", 11), "line 1: a NUL character"},
      {"deep nesting", "v: " + nested_arrays(200), "nested deeper than 128 levels"},
      {"alias bomb", alias_levels(9), "nodes once aliases are expanded"},
  };
  for (const auto& c : cases) {
    auto got = read_yaml(c.yaml);
    ASSERT_FALSE(got) << c.name;
    EXPECT_NE(got.error().to_string().find(c.want), std::string::npos) << c.name << ": " << got.error().to_string();
  }
}

// A value the loader reads that a spec file cannot hold is no error of the
// reader: it is carried where it stands, at any depth and through an alias,
// for the import to refuse with every other such value.
TEST(ReadYaml, ValuesASpecFileCannotHoldAreCarried) {
  for (const YamlTypes types : {YamlTypes::core, YamlTypes::beats, YamlTypes::puppet}) {
    auto got = read_yaml(
        "a: [.inf, {b: -.Inf}]\nc: .nan\nd: !!float .inf\ne: 0x10000000000000000\nf: &n .NaN\ng: [{h: *n}]\n", types);
    ASSERT_TRUE(got) << got.error().to_string();
    std::vector<UnwritableValue> found;
    find_unwritable_values(*got, "v.yaml", "", found);
    std::string listed;
    for (const UnwritableValue& value : found) listed += value.path + " (" + value.what + ")\n";
    EXPECT_EQ(listed,
              "a[0] (inf)\na[1].b (-inf)\nc (nan)\nd (inf)\ne (integer 0x10000000000000000, above "
              "9223372036854775807)\nf (nan)\ng[0].h (nan)\n");
  }
}

// A document whose aliases expand past the bound gives the first error that
// reading it in full would give, where it would give it, and only that one.
TEST(ReadYaml, AliasesExpandingPastTheBound) {
  struct Case {
    const char* name;
    std::string yaml;
    YamlTypes types;
    std::string want;  // the whole error text
  };
  const std::string five = alias_levels(5);  // a4: 111,111 nodes
  const Case cases[] = {
      {"the bound is passed", alias_levels(9), YamlTypes::core,
       "line 1, column 37: more than 1000000 nodes once aliases are expanded"},
      {"an error before the expansion", "early: !!null x\n" + alias_levels(9), YamlTypes::core,
       "line 1, column 8: early: x is not null, as its tag !!null asks"},
      {"an error between expansions", five + "z: [*a4, *a4, !!null x, *a4, *a4, *a4, *a4, *a4, *a4, *a4, *a4]\n",
       YamlTypes::core, "line 6, column 15: z: x is not null, as its tag !!null asks"},
      {"an error after the bound is passed", alias_levels(9) + "late: !!null x\n", YamlTypes::core,
       "line 1, column 37: more than 1000000 nodes once aliases are expanded"},
      {"an alias nested past the depth bound",
       five + "deep: " + std::string(124, '[') + "*a3" + std::string(124, ']') + "\n" +
           "z: [*a4, *a4, *a4, *a4, *a4, *a4, *a4, *a4, *a4, *a4]\n",
       YamlTypes::core, "line 1, column 5: nested deeper than 128 levels"},
      {"an alias of the node that holds it",
       five + "self: &s [x, *s]\nz: [*a4, *a4, *a4, *a4, *a4, *a4, *a4, *a4, *a4, *a4]\n", YamlTypes::core,
       "line 6, column 7: an alias refers to a node that contains it"},
      {"merged mappings",
       "m0: &m0 {k0: x, k1: x, k2: x, k3: x, k4: x, k5: x, k6: x, k7: x, k8: x, k9: x}\n"
       "m1: &m1 {k0: *m0, k1: *m0, k2: *m0, k3: *m0, k4: *m0, k5: *m0, k6: *m0, k7: *m0, k8: *m0, k9: *m0}\n"
       "m2: &m2 {k0: *m1, k1: *m1, k2: *m1, k3: *m1, k4: *m1, k5: *m1, k6: *m1, k7: *m1, k8: *m1, k9: *m1}\n"
       "m3: &m3 {k0: *m2, k1: *m2, k2: *m2, k3: *m2, k4: *m2, k5: *m2, k6: *m2, k7: *m2, k8: *m2, k9: *m2}\n"
       "m4: &m4 {k0: *m3, k1: *m3, k2: *m3, k3: *m3, k4: *m3, k5: *m3, k6: *m3, k7: *m3, k8: *m3, k9: *m3}\n"
       "top: {<<: [*m4, *m4], k: [*m4, *m4, *m4, *m4, *m4, *m4, *m4, *m4, *m4]}\n",
       YamlTypes::beats,
       "line 6, column 27: at the alias *m4, aliases repeat more than 1048576 bytes of text, more than a layer may "
       "hold"},
      {"merged mappings of keys without values",
       "m0: &m0 {a, b, c, d, e, f, g, h, i, j}\n"
       "m1: &m1 {a: *m0, b: *m0, c: *m0, d: *m0, e: *m0, f: *m0, g: *m0, h: *m0, i: *m0, j: *m0}\n"
       "m2: &m2 {a: *m1, b: *m1, c: *m1, d: *m1, e: *m1, f: *m1, g: *m1, h: *m1, i: *m1, j: *m1}\n"
       "m3: &m3 {a: *m2, b: *m2, c: *m2, d: *m2, e: *m2, f: *m2, g: *m2, h: *m2, i: *m2, j: *m2}\n"
       "m4: &m4 {a: *m3, b: *m3, c: *m3, d: *m3, e: *m3, f: *m3, g: *m3, h: *m3, i: *m3, j: *m3}\n"
       "top: {<<: [*m4, *m4], k: [*m4, *m4, *m4, *m4, *m4, *m4, *m4, *m4, *m4]}\n",
       YamlTypes::beats, "line 1, column 35: more than 1000000 nodes once aliases are expanded"},
      {"a key of a merged mapping repeated",
       five + "m: &m {k: 1, k: 2}\ntop: {<<: *m, z: [*a4, *a4, *a4, *a4, *a4, *a4, *a4, *a4, *a4, *a4]}\n",
       YamlTypes::puppet, "line 6, column 14: duplicate key \"k\""},
  };
  for (const auto& c : cases) {
    auto got = read_yaml(c.yaml, c.types);
    ASSERT_FALSE(got) << c.name;
    EXPECT_EQ(got.error().to_string(), c.want) << c.name;
  }
}

// Exactly as many nodes as the bound allows, and one more. A list of
// mappings merged into a mapping is no node of the value read, so a count
// that takes it for one finds one node too many: the document is checked
// first and then read in full.
TEST(ReadYaml, AliasesExpandingToTheBound) {
  auto list = [](const std::string& item, int count) {
    std::string text = "[";
    for (int i = 0; i < count; ++i) text += (i ? ", " : "") + item;
    return text + "]";
  };
  // Nodes: the document 1, p 100, q 10,001, r 10,002, t 10,003, u 960,097, v 9,796.
  const std::string at_bound = "p: &p " + list("x", 99) + "\nq: &q " + list("*p", 100) +
                               "\nr: &r {k: *q}\nt: {<<: [*r]}\nu: " + list("*q", 96) + "\nv: " + list("x", 9795) +
                               "\n";
  auto got = read_yaml(at_bound, YamlTypes::beats);
  ASSERT_TRUE(got) << got.error().to_string();
  EXPECT_EQ((*got)["t"]["k"].size(), 100u);
  EXPECT_EQ((*got)["u"].size(), 96u);
  got = read_yaml(at_bound + "w: x\n", YamlTypes::beats);
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error().to_string(), "line 7, column 4: more than 1000000 nodes once aliases are expanded");
}

// What aliases repeat is bounded in bytes too, at what a layer may hold at
// most: only text an alias repeats counts, and the refusal names the alias
// being read when the bound is passed.
TEST(ReadYaml, AliasesRepeatingTextPastTheBound) {
  struct Case {
    const char* name;
    std::string yaml;
    YamlTypes types;
    std::string want;  // the whole error text; empty for a document that reads
  };
  const std::string half(kMaxYamlAliasBytes / 2, 'x');
  const std::string past = ", aliases repeat more than 1048576 bytes of text, more than a layer may hold";
  const Case cases[] = {
      {"ten thousand copies of a 10,000-byte text", text_repeated_through_aliases(10000, 4), YamlTypes::beats,
       "line 3, column 55: at the alias *l1" + past},
      {"repeated text up to the bound", "t: &t \"" + half + "\"\nv: [*t, *t]\n", YamlTypes::core, ""},
      {"one byte past the bound", "t: &t \"" + half + "x\"\nv: [*t, *t]\n", YamlTypes::core,
       "line 2, column 9: at the alias *t" + past},
      {"a key repeated through an alias", "t: &t \"" + half + "x\"\nv: [*t, {*t : 1}]\n", YamlTypes::core,
       "line 2, column 10: at the alias *t" + past},
      {"mappings merged through aliases, their keys counted",
       "b: &b {x: \"" + half.substr(1) + "\"}\nv: {<<: *b}\nw: {<<: *b, y: 1}\nz: {<<: *b}\n", YamlTypes::puppet,
       "line 4, column 9: at the alias *b" + past},
      {"an error before the bound is passed", "early: !!null x\n" + text_repeated_through_aliases(10000, 4),
       YamlTypes::core, "line 1, column 8: early: x is not null, as its tag !!null asks"},
      {"text written without aliases", "k: \"" + half + half + half + "\"\n", YamlTypes::core, ""},
  };
  for (const auto& c : cases) {
    auto got = read_yaml(c.yaml, c.types);
    if (c.want.empty()) {
      EXPECT_TRUE(got) << c.name << ": " << got.error().to_string();
    } else {
      ASSERT_FALSE(got) << c.name;
      EXPECT_EQ(got.error().to_string(), c.want) << c.name;
    }
  }
}

TEST(ReadYaml, VeryDeepNestingIsRefusedWithoutExhaustingTheStack) {
  auto got = read_yaml("v: " + nested_arrays(100000));
  EXPECT_FALSE(got);
}

}  // namespace
}  // namespace wick
