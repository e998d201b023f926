/*
 * Checks the shared renderer helpers: the output mode and write errors, the strict reading of
 * integers, and the handling of elements or whole values of an unexpected type.
 */
#include "output/render_frame.h"

#include <gtest/gtest.h>

#include "core/json.h"
#include "output/testing/memory_streams.h"

namespace wick {
namespace {

// Runs both modes. The `built` flag shows that JSON mode never calls the text builder, and the
// single write shows that the output goes out in one piece.
TEST(RenderReply, ModesAndWriteFailures) {
  const Json reply = Json::parse(R"({"items": [{"name": "a"}]})");
  static constexpr Column kColumns[] = {{"NAME", "name"}};
  for (const bool json : {false, true}) {
    TestPrint t;
    t.ctx.json = json;
    bool built = false;
    ASSERT_TRUE(render_reply(t.ctx, reply, [&] {
                  built = true;
                  return std::string("text\n");
                }).ok());
    EXPECT_EQ(built, !json) << "the text is built in table mode only";
    EXPECT_EQ(t.out.text(), json ? "{\n  \"items\": [\n    {\n      \"name\": \"a\"\n    }\n  ]\n}\n" : "text\n");
    EXPECT_EQ(t.out.writes(), 1);

    // Uses render_items instead of render_reply, so the write error has to come back through the
    // table path as well.
    TestPrint failing;
    failing.ctx.json = json;
    failing.out.fail_writes();
    const Status status = render_items(failing.ctx, reply, kColumns);
    ASSERT_FALSE(status.ok());
    EXPECT_NE(status.error().to_string().find("No space left on device"), std::string::npos);
  }
}

// 9223372036854775808 is one above INT64_MAX and must be refused, not wrapped to a negative
// number. 3.0 is refused although its value is whole, because JSON parsing makes it a
// floating-point number.
TEST(Int64Value, OnlyIntegersOfTheSignedRange) {
  struct Case {
    const char* json;
    std::optional<std::int64_t> value;
  };
  const Case cases[] = {
      {"42", 42},
      {"-3", -3},
      {"9223372036854775807", INT64_MAX},
      {"-9223372036854775808", INT64_MIN},
      {"9223372036854775808", std::nullopt},
      {"3.0", std::nullopt},
      {"\"7\"", std::nullopt},
      {"null", std::nullopt},
      {"true", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(int64_value(Json::parse(c.json)), c.value) << c.json;
    EXPECT_EQ(int64_or_zero(Json::parse(c.json)), c.value.value_or(0)) << c.json;
  }
}

// The old "d" is overwritten and the null becomes {"d": "new"}, while "text" and 5 pass through.
// An object in place of the array comes back without "d".
TEST(WithDerivedMembers, SetsMembersOnObjectsOnly) {
  const Json items = Json::parse(R"([{"a": 1, "d": "old"}, null, "text", 5])");
  const Json copy = with_derived_members(items, [](Json& item) { item["d"] = "new"; });
  EXPECT_EQ(copy, Json::parse(R"([{"a": 1, "d": "new"}, {"d": "new"}, "text", 5])"));
  EXPECT_EQ(items, Json::parse(R"([{"a": 1, "d": "old"}, null, "text", 5])")) << "the reply is left as it was";
  EXPECT_EQ(with_derived_members(Json::parse(R"({"a": 1})"), [](Json& item) { item["d"] = 1; }),
            Json::parse(R"({"a": 1})"));
}

// The number 1 still gets a row, since the row function decides what to show for it.
TEST(RowsOf, OneRowPerElementOfAnArray) {
  const auto row = [](const Json& item) { return TableRow{item.is_string() ? item.get<std::string>() : "?"}; };
  EXPECT_EQ(rows_of(Json::parse(R"(["a", 1])"), row), (std::vector<TableRow>{{"a"}, {"?"}}));
  EXPECT_TRUE(rows_of(Json::parse(R"({"a": "b"})"), row).empty());
  EXPECT_TRUE(rows_of(Json(), row).empty());
}

}  // namespace
}  // namespace wick
