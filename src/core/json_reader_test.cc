/*
 * Runs fixed texts through the quick and the full JSON reader and requires equal values where the
 * quick one reads, and where it gives up, that parse_json accepts just what the full one does. The
 * listing tests read a page whole, take its items array out, and hold two streamed readings
 * against that: one handing on whole items, one only the wanted members. That reference comes from
 * read_json_quickly, so those tests lean on the first one for its correctness.
 */
#include "core/json_reader.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/json.h"
#include "core/json_text.h"
#include "core/streamed_items.h"
#include "core/testing/same_json.h"

namespace wick {
namespace {

// nested(2) is "[[]]", so `depth` is the number of containers open at the innermost point, the
// count that the nesting bound limits.
std::string nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(ReadJsonQuickly, ReadsWhatTheFullReaderReads) {
  // Held as std::string because one text has a NUL inside: the explicit length 5 keeps the x after
  // it, which both readers have to ignore. The 308 nines come to about 1e308, still below the
  // largest double of about 1.8e308, so they read as a float.
  const std::string cases[] = {
      R"({"items": [{"name": "host-1", "labels": {"env": "prod"}}], "next_cursor": "p1"})",
      R"({"b":1,"a":2,"c":{}})",         // members out of order
      R"({"a":1,"a":[2],"a":{"x":3}})",  // the last repeated member counts
      " \t\r\n[ 1 , [ ] , { } , \"\" ] \n",
      "[true,false,null]",
      R"(["\"\\\/\b\f\n\r\t", "\u00e9\u20AC\ud83d\ude00", "a\u0000b"])",
      "[\"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 \xED\x9F\xBF \xEE\x80\x80 \xF4\x8F\xBF\xBF \x7F\"]",
      "[0,7,-7,123456789012345678,-123456789012345678]",
      "[-0,-0.0,0.0,1.5,1e5,1E-7,2.5e+3,-1.25e-2,5e-324,1.7976931348623157e308]",
      "[0.1,0.30000000000000004,123456789012345678901234567890.5]",
      // Integers past 18 digits: unsigned or signed where they fit, else floats.
      "[1234567890123456789,18446744073709551615,18446744073709551616,-9223372036854775808,-9223372036854775809]",
      "[123456789012345678901234567890,-123456789012345678901234567890," + std::string(308, '9') + "]",
      std::string("{} \0x", 5),  // a NUL byte after the value ends the text
      nested(127),
      "\"only a string\"",
      "42",
  };
  for (const std::string& text : cases) {
    const auto quick = read_json_quickly(text);
    const auto full = read_json_fully(text);
    // Both results are dereferenced below, so a missing one ends the test here.
    ASSERT_TRUE(quick.has_value()) << text;
    ASSERT_TRUE(full.has_value()) << text;
    EXPECT_TRUE(same_json(*quick, *full)) << text << "\n" << to_json_compact(*quick) << "\n" << to_json_compact(*full);
    EXPECT_TRUE(same_json(*parse_json(text), *full)) << text;
  }
}

// The quick reader gives these up; the full reader (and so parse_json)
// decides them.
TEST(ReadJsonQuickly, LeavesTheRestToTheFullReader) {
  struct Case {
    std::string name;
    std::string text;
    std::optional<std::string> full;  // the full reader's value, compact
  };
  // Only the first text has a value in the full reader: 1e-400 is too small for a double and
  // becomes 0.0. The 310 nines are about 1e310 and overflow, unlike the 308 nines above, and 128
  // brackets are one more than the deepest text read there.
  const Case cases[] = {
      {"float underflowing to zero", "1e-400", "0.0"},
      {"float out of range", "1e400", std::nullopt},
      {"integer past the double range", std::string(310, '9'), std::nullopt},
      {"NUL inside the value", std::string("[1,\0 2]", 7), std::nullopt},
      {"byte order mark", "\xEF\xBB\xBF{}", std::nullopt},
      {"empty", "", std::nullopt},
      {"two values", "1 2", std::nullopt},
      {"trailing comma", "[1,]", std::nullopt},
      {"missing colon", R"({"a" 1})", std::nullopt},
      {"key not a string", "{1:2}", std::nullopt},
      {"leading zero", "01", std::nullopt},
      {"bare dot", "1.", std::nullopt},
      {"plus sign", "+1", std::nullopt},
      {"bare minus", "-", std::nullopt},
      {"bare exponent", "1e", std::nullopt},
      {"unknown word", "nul", std::nullopt},
      {"word run on", "truex", std::nullopt},
      {"unterminated string", "\"abc", std::nullopt},
      {"control character in a string", "\"a\x01\"", std::nullopt},
      {"unknown escape", R"("\x")", std::nullopt},
      {"short \\u escape", R"("\u12")", std::nullopt},
      {"lone high surrogate", R"("\ud800")", std::nullopt},
      {"high surrogate and no low one", R"("\ud800\u0041")", std::nullopt},
      {"lone low surrogate", R"("\udc00")", std::nullopt},
      {"overlong UTF-8", "\"\xC0\x80\"", std::nullopt},
      {"overlong three bytes", "\"\xE0\x80\x80\"", std::nullopt},
      {"surrogate in UTF-8", "\"\xED\xA0\x80\"", std::nullopt},
      {"past U+10FFFF", "\"\xF4\x90\x80\x80\"", std::nullopt},
      {"cut UTF-8 sequence", "\"\xE2\x82\"", std::nullopt},
      {"stray continuation byte", "\"\x80\"", std::nullopt},
      {"128 nested containers", nested(128), std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(read_json_quickly(c.text).has_value()) << c.name;
    const auto full = read_json_fully(c.text);
    // Presence has to match before the comparison below, which would otherwise dereference an
    // empty c.full when the full reader accepts a text it should refuse.
    ASSERT_EQ(full.has_value(), c.full.has_value()) << c.name;
    if (full) {
      EXPECT_EQ(to_json_compact(*full), *c.full) << c.name;
    }
    const auto parsed = parse_json(c.text);
    EXPECT_EQ(parsed.has_value(), c.full.has_value()) << c.name;
  }
}

// What a listing page reader hands on, against the whole value: the items
// of a top-level "items" array one by one, then the other members.
struct ReadPage {
  std::vector<Json> items;
  Json rest;
};

// Builds the expected page from the whole value. The items are copied out and the member is then
// set to an empty array, not erased, because the streamed reading leaves it in the object that
// way. An "items" that is no array stays in `rest` unchanged, and `page.items` is empty.
std::optional<ReadPage> read_page_whole(std::string_view text) {
  auto value = read_json_quickly(text);
  if (!value || !value->is_object()) return std::nullopt;
  ReadPage page;
  if (auto items = value->find("items"); items != value->end() && items->is_array()) {
    page.items.assign(items->begin(), items->end());
    *items = Json::array();
  }
  page.rest = std::move(*value);
  return page;
}

// The wanted members of each item as StreamedItemFields receives them, the
// last of a repeated member counting; strings are kept as JSON strings.
class RecordedFields final : public StreamedItemFields {
 public:
  explicit RecordedFields(std::vector<std::string> wanted) : wanted_(std::move(wanted)) {}

  // Starts from an empty object every time, since end_item moves `item_` away. An item with no
  // wanted member, such as 1 or null, is thus recorded as {}, which is what wanted_members gives
  // for it.
  void begin_item() override { item_ = Json::object(); }
  // The position in `wanted_` is the index by which the member callbacks find the name again: with
  // name, kind, owner and labels wanted, "owner" gives 2 and "x" gives -1.
  int wanted(std::string_view key) const override {
    for (std::size_t i = 0; i < wanted_.size(); ++i) {
      if (wanted_[i] == key) return static_cast<int>(i);
    }
    return -1;
  }
  // Assigning overwrites an earlier value, so an item naming "name" twice ends with "last". The
  // text is copied because a view does not own its bytes.
  void string_member(int index, std::string_view text) override { item_[wanted_[index]] = std::string(text); }
  void value_member(int index, Json&& value) override { item_[wanted_[index]] = std::move(value); }
  // The pairs replace the member as a whole and are not merged into an earlier one; a key given
  // twice keeps its later text. Pairs carry text only, so an object such as {"a": 1} cannot be
  // handed over in this form.
  void string_pairs_member(int index, std::span<const std::pair<std::string_view, std::string_view>> pairs) override {
    Json object = Json::object();
    for (const auto& [key, text] : pairs) object[std::string(key)] = std::string(text);
    item_[wanted_[index]] = std::move(object);
  }
  void end_item() override { items.push_back(std::move(item_)); }

  // Public so that the test's on_repeat callback can clear what was recorded from an earlier
  // "items" array.
  std::vector<Json> items;

 private:
  std::vector<std::string> wanted_;
  Json item_;
};

// The members of `item` that `wanted` names; none of an item that is no
// object.
Json wanted_members(const Json& item, const std::vector<std::string>& wanted) {
  Json out = Json::object();
  if (!item.is_object()) return out;
  for (const std::string& key : wanted) {
    // A wanted member the item lacks is left out, not set to null, matching a recorder that is
    // told nothing about it.
    if (auto it = item.find(key); it != item.end()) out[key] = *it;
  }
  return out;
}

TEST(ReadListingPageQuickly, HandsOnWhatTheWholeValueHolds) {
  const std::string cases[] = {
      R"({"items": [{"name": "host-1", "labels": {"env": "prod"}}, {"name": "host-2"}], "next_cursor": "p1"})",
      R"({"next_cursor": null, "items": [], "total": 0})",
      R"({"total": 2, "items": [1, "two", null, [3], {"name": {"display_name": "x"}}]})",
      R"({"items": "not an array", "next_cursor": "c"})",
      R"({"z": 1, "a": {"items": [1]}})",  // "items" nested, not on top
      R"({})",
      " \n{ \"items\" : [ { \"name\" : \"a\\u00e9\\n\" , \"name\" : \"last\" } ] } \t",
      R"({"items": [{"kind": "\"quoted\"", "owner": "caf\u00e9", "x": [1, {"y": 2}]}]})",
      "{\"items\": [" + nested(125) + "]}",  // as deep as the bound lets
      // "items" named again: the last counts, whatever came first.
      R"({"items": [{"name": "first"}, 2], "next_cursor": "c", "items": [{"name": "second"}]})",
      R"({"items": null, "items": [2, 3]})",
      R"({"items": [1], "items": "no array"})",
      R"({"items": [1], "items": [], "items": [{"name": "third"}]})",
      // Integers of any length, in an item and in a wanted member.
      R"({"items": [{"id": 12345678901234567890}, {"name": 12345678901234567890123}], "total": -9223372036854775809})",
      std::string("{\"items\": [{\"name\": \"a\"}]}\0trailing", 35),
      R"({"items": [{"labels": {"a": "1", "b": ""}}, {"labels": {"b": "1", "a": "2"}}, {"labels": {"a": "1", "a": "2"}},
                    {"labels": {"a": "\u00e9"}}, {"labels": {"a": 1}}, {"labels": {}}, {"name": {"x": "y"}}]})",
  };
  const std::vector<std::string> wanted = {"name", "kind", "owner", "labels"};
  for (const std::string& text : cases) {
    const auto whole = read_page_whole(text);
    ASSERT_TRUE(whole.has_value()) << text;

    std::vector<Json> items;
    // on_repeat has to empty the list, or items of a superseded array would stay in it: for [1],
    // then [], then one third item, only the third may remain.
    const auto rest = read_streamed_object_quickly(
        text, "items", [&](Json&& item) { items.push_back(std::move(item)); }, [&] { items.clear(); });
    ASSERT_TRUE(rest.has_value()) << text;
    EXPECT_TRUE(same_json(*rest, whole->rest)) << text << "\n" << to_json_compact(*rest);
    // Equal sizes are required first, as the loop indexes both lists by the same `i`.
    ASSERT_EQ(items.size(), whole->items.size()) << text;
    for (std::size_t i = 0; i < items.size(); ++i) EXPECT_TRUE(same_json(items[i], whole->items[i])) << text;

    RecordedFields fields(wanted);
    // The same text again through the callbacks of `fields`; `rest` must not differ from the whole
    // reading, whichever way the items are handed on.
    const auto fields_rest = read_streamed_object_quickly(text, "items", fields, [&] { fields.items.clear(); });
    ASSERT_TRUE(fields_rest.has_value()) << text;
    EXPECT_TRUE(same_json(*fields_rest, whole->rest)) << text;
    ASSERT_EQ(fields.items.size(), whole->items.size()) << text;
    for (std::size_t i = 0; i < fields.items.size(); ++i) {
      EXPECT_TRUE(same_json(fields.items[i], wanted_members(whole->items[i], wanted)))
          << text << "\n"
          << to_json_compact(fields.items[i]);
    }
  }
}

// Where both readers give up, the caller reads the page whole; whatever
// was handed on by then is dropped.
TEST(ReadListingPageQuickly, GivesUpWhereTheQuickReaderDoesAndMore) {
  struct Case {
    const char* name;
    std::string text;
  };
  // The two nesting cases reach depth 128, one past the bound: the object and the items array
  // around 126 brackets, or the object, the array and the item around 125. The first of them is
  // one level deeper than the 125 brackets accepted above.
  const Case cases[] = {
      {"no object", "[1, 2]"},
      {"a string", R"("busy")"},
      {"empty", ""},

      {"broken after the items", R"({"items": [1], "next_cursor": })"},
      {"cut in an item", R"({"items": [{"name": "a"})"},
      {"an escape cut short in a key", R"({"items": [{"na\u00": 1}]})"},
      {"a control character in a wanted string", "{\"items\": [{\"name\": \"a\x01\"}]}"},
      {"trailing text", R"({"items": []} x)"},
      {"byte order mark", "\xEF\xBB\xBF{\"items\": []}"},
      {"items nested past the bound", "{\"items\": [" + nested(126) + "]}"},
      {"a wanted member nested past the bound", "{\"items\": [{\"name\": " + nested(125) + "}]}"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(read_streamed_object_quickly(
                     c.text, "items", [](Json&&) {}, [] {})
                     .has_value())
        << c.name;
    // Wants "name" alone, so the bad string and the deep value under that name go through the
    // wanted path, while the key with the cut escape must fail without being a wanted name.
    RecordedFields fields({"name"});
    EXPECT_FALSE(read_streamed_object_quickly(c.text, "items", fields, [] {}).has_value()) << c.name;
  }
}

}  // namespace
}  // namespace wick
