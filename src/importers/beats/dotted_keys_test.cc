/*
 * Checks the expansion of dotted keys and the taking and storing of values by path, with tables of
 * JSON texts. Each row is parsed, run through one function and compared with the expected value or
 * the full error text, and its name is printed on failure. The expansion is tried first with the
 * default rules, for results and for refusals, and then with rules that let some cases through.
 * The path functions change their argument, so their tests also compare the object left behind.
 */
#include "importers/beats/dotted_keys.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/json.h"

namespace wick {
namespace {

// Covers inputs that pass under the default rules, where no value may be replaced and no index
// piece is tolerated. Objects may still share a place as long as their members differ.
TEST(ExpandDottedKeys, NestsAndMergesInKeyOrder) {
  struct Case {
    const char* name;
    const char* in;
    const char* want;
  };
  // The near-integers fail for different reasons: 1a has a letter outside base 10, 0x has no
  // digits after its prefix, 08 is read in base 8, _1 and 1_ misplace the separator, and + has no
  // digits. 9223372036854775808 is 2^63, one above the highest signed value.
  const Case cases[] = {
      {"dotted key joins the nested object",
       R"({"output": {"elasticsearch": {"a": 1}}, "output.elasticsearch.hosts": [1]})",
       R"({"output": {"elasticsearch": {"a": 1, "hosts": [1]}}})"},
      {"an object met by a dotted key's last piece is merged, not replaced", R"({"a.b": {"x": 1}, "a.b.y": 2})",
       R"({"a": {"b": {"x": 1, "y": 2}}})"},
      {"objects merge deeply where their members differ", R"({"a": {"b": {"x": 1}}, "a.b": {"y": {"z": 2}}})",
       R"({"a": {"b": {"x": 1, "y": {"z": 2}}}})"},
      {"empty pieces are empty keys", R"({"a..b": 1, ".c": 2, "d.": 3})",
       R"({"": {"c": 2}, "a": {"": {"b": 1}}, "d": {"": 3}})"},
      {"values are expanded first, inside lists too", R"({"l": [{"x.y": 1}, 2], "o.p": {"q.r": 3}})",
       R"({"l": [{"x": {"y": 1}}, 2], "o": {"p": {"q": {"r": 3}}}})"},
      {"pieces that are no Go integer stay keys",
       R"({"x.1a": 1, "x.0x": 2, "x.08": 3, "x._1": 4, "x.1_": 5, "x.+": 6})",
       R"({"x": {"1a": 1, "0x": 2, "08": 3, "_1": 4, "1_": 5, "+": 6}})"},
      {"a piece beyond the signed 64-bit range stays a key", R"({"x.9223372036854775808": 1})",
       R"({"x": {"9223372036854775808": 1}})"},
      {"a number alone is not a dotted key", R"({"0": 1, "x": {"1": 2}})", R"({"0": 1, "x": {"1": 2}})"},
      {"scalars stay", R"("a.b")", R"("a.b")"},
  };
  for (const auto& c : cases) {
    auto expanded = expand_dotted_keys(Json::parse(c.in));
    // Stops the test here on a refusal, because the next check reads the value.
    ASSERT_TRUE(expanded) << c.name << ": " << expanded.error().to_string();
    EXPECT_EQ(*expanded, Json::parse(c.want)) << c.name;
  }
}

// Two keys that give a value at one place, and integer pieces, which the
// Beats read as list indexes, are refused with the keys named.
TEST(ExpandDottedKeys, RefusesWhatTheBeatsReadOtherwise) {
  struct Case {
    const char* name;
    const char* in;
    const char* error;
  };
  // The error names the later key last and then the place of the clash, which can be shorter than
  // the key (a for a.b) or longer (a.b.c for a.b). Inside a list the element's place comes first
  // and the paths after it count from there. A null counts as a value, so it blocks a dotted key
  // as a 5 does. In +0b1_0 the sign, the prefix and the separator are passed over, which leaves
  // binary 10, an index.
  const Case cases[] = {
      {"a dotted key beside the same member of an object", R"({"a": {"x": 1, "y": 1}, "a.x": 2})",
       "the keys a and a.x both give a value at a.x, which the Beat may refuse or read otherwise; write it once"},
      {"a scalar on the way of a dotted key", R"({"a": 5, "a.b": 1})",
       "the keys a and a.b both give a value at a, which the Beat may refuse or read otherwise; write it once"},
      {"a null on the way of a dotted key", R"({"a": null, "a.b": 1})",
       "the keys a and a.b both give a value at a, which the Beat may refuse or read otherwise; write it once"},
      {"a scalar where an object stands", R"({"a": {"b": {"x": 1}}, "a.b": 5})",
       "the keys a and a.b both give a value at a.b, which the Beat may refuse or read otherwise; write it once"},
      {"deep inside two merged objects", R"({"a": {"b": {"c": 1}}, "a.b": {"c": 2}})",
       "the keys a and a.b both give a value at a.b.c, which the Beat may refuse or read otherwise; write it once"},
      {"two dotted keys", R"({"p.q": 1, "p.q.r": 2})",
       "the keys p.q and p.q.r both give a value at p.q, which the Beat may refuse or read otherwise; write it once"},
      {"inside a list, named by its place", R"({"filebeat.inputs": [{"type": "log"}, {"a": {"b": 1}, "a.b": 2}]})",
       "filebeat.inputs[1]: the keys a and a.b both give a value at a.b, which the Beat may refuse or read otherwise; "
       "write it once"},
      {"a decimal index", R"({"x.0": "p"})",
       "the key x.0 holds 0, which the Beat reads as a list index, not a key; write the list itself"},
      {"a signed index in the middle", R"({"o": {"x.-1.y": "p"}})",
       "o: the key x.-1.y holds -1, which the Beat reads as a list index, not a key; write the list itself"},
      {"Go's other integer forms", R"({"a.0x1F": 1})",
       "the key a.0x1F holds 0x1F, which the Beat reads as a list index, not a key; write the list itself"},
      {"octal with separators", R"({"a.0_7": 1})",
       "the key a.0_7 holds 0_7, which the Beat reads as a list index, not a key; write the list itself"},
      {"binary", R"({"a.+0b1_0": 1})",
       "the key a.+0b1_0 holds +0b1_0, which the Beat reads as a list index, not a key; write the list itself"},
      {"the largest signed 64-bit integer", R"({"a.9223372036854775807": 1})",
       "the key a.9223372036854775807 holds 9223372036854775807, which the Beat reads as a list index, not a key; "
       "write the list itself"},
  };
  for (const auto& c : cases) {
    auto expanded = expand_dotted_keys(Json::parse(c.in));
    ASSERT_FALSE(expanded) << c.name << ": " << expanded->dump();
    // The whole text is compared, so a change of wording in conflict or index_piece has to be made
    // here too.
    EXPECT_EQ(expanded.error().to_string(), c.error) << c.name;
  }
}

// What the caller lets through: a later key replaces an earlier one's value
// at the paths it names, and index keys stay keys, listed with where they
// stand and their refusal.
TEST(ExpandDottedKeys, RulesLetThroughWhatTheCallerHandles) {
  // Only later_replaces is set; index_keys stays null, so index pieces would still be refused
  // under these rules.
  const DottedKeyRules replaces_a_b{[](std::string_view path) { return path == "a.b"; }};
  struct Case {
    const char* name;
    const char* in;
    const char* want;  // the value, or after '!' the refusal
  };
  // For a.b.c the walk meets the 1 at a.b, may replace it, puts an empty object there and stores c
  // in it. In the third row a.b replaces only its own value, so x stays and a.y is added
  // afterwards. Below x the function is asked about x.a.b, which does not match.
  const Case cases[] = {
      {"the later of two values at a named path", R"({"a": {"b": 1}, "a.b": 2})", R"({"a": {"b": 2}})"},
      {"a named path met on the way to a longer one", R"({"a": {"b": 1}, "a.b.c": 2})", R"({"a": {"b": {"c": 2}}})"},
      {"a named path met while objects merge", R"({"a": {"x": 1, "b": 1}, "a.b": 2, "a.y": 3})",
       R"({"a": {"b": 2, "x": 1, "y": 3}})"},
      {"paths count from the top: x.a.b is not a.b", R"({"x": {"a": {"b": 1}, "a.b": 2}})",
       "!x: the keys a and a.b both give a value at a.b, which the Beat may refuse or read otherwise; write it once"},
      {"any other path is still refused", R"({"a": {"c": 1}, "a.c": 2})",
       "!the keys a and a.c both give a value at a.c, which the Beat may refuse or read otherwise; write it once"},
  };
  for (const auto& c : cases) {
    auto expanded = expand_dotted_keys(Json::parse(c.in), replaces_a_b);
    // No JSON text begins with '!', so the mark cannot be confused with an expected value.
    if (c.want[0] == '!') {
      ASSERT_FALSE(expanded) << c.name;
      EXPECT_EQ(expanded.error().to_string(), c.want + 1) << c.name;
      continue;
    }
    ASSERT_TRUE(expanded) << c.name << ": " << expanded.error().to_string();
    EXPECT_EQ(*expanded, Json::parse(c.want)) << c.name;
  }

  std::vector<IndexKey> index_keys;
  // The reverse setting: nothing may be replaced, but index pieces are collected. The vector is
  // declared outside because the rules hold just a pointer to it.
  auto expanded = expand_dotted_keys(Json::parse(R"({"x": {"tags.0": "a"}, "l": [{"y.1.z": 2}], "a/b~.0x1": 3})"),
                                     DottedKeyRules{nullptr, &index_keys});
  ASSERT_TRUE(expanded) << expanded.error().to_string();
  EXPECT_EQ(*expanded,
            Json::parse(R"({"x": {"tags": {"0": "a"}}, "l": [{"y": {"1": {"z": 2}}}], "a/b~": {"0x1": 3}})"));
  std::vector<std::string> listed;
  for (const IndexKey& key : index_keys) listed.push_back(key.at + " | " + key.refusal);
  const std::string tail = ", which the Beat reads as a list index, not a key; write the list itself";
  // The entries come in key order, a/b~ before l before x, not in the order written above. The
  // pointer escapes '/' and '~', while the refusal shows the key as written.
  EXPECT_EQ(listed, (std::vector<std::string>{"/a~1b~0/0x1 | the key a/b~.0x1 holds 0x1" + tail,
                                              "/l/0/y/1 | l[0]: the key y.1.z holds 1" + tail,
                                              "/x/tags/0 | x: the key tags.0 holds 0" + tail}));
  // Each pointer has to lead to a value in the expanded result, where the input's dotted key no
  // longer exists.
  for (const IndexKey& key : index_keys) EXPECT_NE(json_pointer(*expanded, key.at), nullptr) << key.at;
}

TEST(TakeDottedPath, RemovesTheValueAndEmptiedObjects) {
  struct Case {
    const char* name;
    const char* object;
    const char* path;
    // Optional, so that a stored null, Json(nullptr), differs from nothing taken, std::nullopt.
    std::optional<Json> taken;
    const char* left;
  };
  // For a.b.c, taking c empties b, and removing b empties a, so only z is left. With ssl the
  // second member keeps the object alive.
  const Case cases[] = {
      {"plain key", R"({"a": 1, "b": 2})", "a", Json(1), R"({"b": 2})"},
      {"absent plain key", R"({"b": 2})", "a", std::nullopt, R"({"b": 2})"},
      {"nested, the emptied inner objects go", R"({"a": {"b": {"c": 1}}, "z": 0})", "a.b.c", Json(1), R"({"z": 0})"},
      {"nested, a non-empty inner object stays", R"({"ssl": {"key_passphrase": "p", "verification_mode": "full"}})",
       "ssl.key_passphrase", Json("p"), R"({"ssl": {"verification_mode": "full"}})"},
      {"first piece not an object", R"({"a": 5})", "a.b", std::nullopt, R"({"a": 5})"},
      {"first piece absent", R"({"b": {}})", "a.b", std::nullopt, R"({"b": {}})"},
      {"an empty inner object is removed even when nothing was taken", R"({"a": {}})", "a.b", std::nullopt, R"({})"},
      {"null value is a value", R"({"a": {"b": null}})", "a.b", Json(nullptr), R"({})"},
  };
  for (const auto& c : cases) {
    // Parsed anew for each row, because the call below changes it; what is left can be checked
    // only afterwards.
    Json object = Json::parse(c.object);
    EXPECT_EQ(take_dotted_path(object, c.path), c.taken) << c.name;
    EXPECT_EQ(object, Json::parse(c.left)) << c.name;
  }
}

TEST(SetDottedPath, AddsObjectsAndDropsAtANonObject) {
  struct Case {
    const char* name;
    const char* object;
    const char* path;
    const char* want;
  };
  // Every row stores the text "v". The last two rows expect the object unchanged: neither a text
  // nor a null is turned into an object to make room.
  const Case cases[] = {
      {"plain key replaces", R"({"a": 1})", "a", R"({"a": "v"})"},
      {"missing pieces are added", R"({})", "close.reader.on_eof", R"({"close": {"reader": {"on_eof": "v"}}})"},
      {"into an existing object", R"({"backoff": {"init": 1}})", "backoff.max",
       R"({"backoff": {"init": 1, "max": "v"}})"},
      {"a text on the way drops the value", R"({"backoff": "1s"})", "backoff.max", R"({"backoff": "1s"})"},
      {"a null on the way drops the value", R"({"a": null})", "a.b", R"({"a": null})"},
  };
  for (const auto& c : cases) {
    Json object = Json::parse(c.object);
    set_dotted_path(object, c.path, Json("v"));
    EXPECT_EQ(object, Json::parse(c.want)) << c.name;
  }
}

}  // namespace
}  // namespace wick
