#include "importers/beats/dotted_keys.h"

#include <gtest/gtest.h>

#include "core/json.h"

namespace wick {
namespace {

TEST(ExpandDottedKeys, NestsMergesAndReplacesInKeyOrder) {
  struct Case {
    const char* name;
    const char* in;
    const char* want;
  };
  const Case cases[] = {
      {"dotted key joins the nested object",
       R"({"output": {"elasticsearch": {"a": 1}}, "output.elasticsearch.hosts": [1]})",
       R"({"output": {"elasticsearch": {"a": 1, "hosts": [1]}}})"},
      {"the later object's members win", R"({"a": {"x": 1, "y": 1}, "a.x": 2})", R"({"a": {"x": 2, "y": 1}})"},
      {"an object met by a dotted key's last piece is merged, not replaced", R"({"a.b": {"x": 1}, "a.b.y": 2})",
       R"({"a": {"b": {"x": 1, "y": 2}}})"},
      {"a non-object on the way becomes an object", R"({"a": 5, "a.b": 1})", R"({"a": {"b": 1}})"},
      {"a later scalar replaces an object", R"({"a": {"b": {"x": 1}}, "a.b": 5})", R"({"a": {"b": 5}})"},
      {"a text replaces an earlier text", R"({"a": {"b": "x"}, "a.b": "y"})", R"({"a": {"b": "y"}})"},
      {"empty pieces are empty keys", R"({"a..b": 1, ".c": 2, "d.": 3})",
       R"({"": {"c": 2}, "a": {"": {"b": 1}}, "d": {"": 3}})"},
      {"values are expanded first, inside lists too", R"({"l": [{"x.y": 1}, 2], "o.p": {"q.r": 3}})",
       R"({"l": [{"x": {"y": 1}}, 2], "o": {"p": {"q": {"r": 3}}}})"},
      {"scalars stay", R"("a.b")", R"("a.b")"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(expand_dotted_keys(Json::parse(c.in)), Json::parse(c.want)) << c.name;
  }
}

TEST(TakeDottedPath, RemovesTheValueAndEmptiedObjects) {
  struct Case {
    const char* name;
    const char* object;
    const char* path;
    std::optional<Json> taken;
    const char* left;
  };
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
