#include "api/api_error.h"

#include <gtest/gtest.h>

#include "core/json.h"

namespace wick {
namespace {

ApiError from(std::uint16_t status, std::string body) {
  return api_error_from_response(ApiResponse{status, {}, std::move(body)});
}

TEST(ApiErrorTest, FieldsAndMessage) {
  struct Case {
    std::string name;
    std::uint16_t status;
    std::string body;
    std::string code;
    std::string title;
    std::optional<std::string> detail;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"detail wins over title, code in parentheses", 404,
       R"({"code":"not_found","title":"Not Found","detail":"no host web9"})", "not_found", "Not Found", "no host web9",
       "404 no host web9 (not_found)"},
      {"title alone", 409, R"({"title":"Conflict"})", "", "Conflict", std::nullopt, "409 Conflict"},
      {"empty body", 502, "", "", "HTTP 502", std::nullopt, "502 HTTP 502"},
      {"plain text body", 500, "upstream exploded", "", "HTTP 500", "upstream exploded", "500 upstream exploded"},
      {"non-string code and null title", 400, R"({"code":7,"title":null})", "", "HTTP 400", std::nullopt,
       "400 HTTP 400"},
      {"array body", 400, R"([1,2])", "", "HTTP 400", std::nullopt, "400 HTTP 400"},
      {"JSON string document", 503, R"("busy")", "", "HTTP 503", "busy", "503 busy"},
      {"empty JSON string document", 503, R"("")", "", "HTTP 503", std::nullopt, "503 HTTP 503"},
      {"invalid UTF-8 text", 500, "bad \xff byte", "", "HTTP 500", "bad \xEF\xBF\xBD byte",
       "500 bad \xEF\xBF\xBD byte"},
  };
  for (const auto& c : cases) {
    ApiError e = from(c.status, c.body);
    EXPECT_EQ(e.status, c.status) << c.name;
    EXPECT_EQ(e.code, c.code) << c.name;
    EXPECT_EQ(e.title, c.title) << c.name;
    EXPECT_EQ(e.detail, c.detail) << c.name;
    EXPECT_EQ(api_error_message(e), c.message) << c.name;
    EXPECT_EQ(e.message(), c.message) << c.name;
  }
}

TEST(ApiErrorTest, BodyAsRead) {
  EXPECT_EQ(from(502, "").body, Json(""));
  EXPECT_EQ(from(500, "oops").body, Json("oops"));
  EXPECT_EQ(from(400, "[1,2]").body, Json::array({1, 2}));
}

TEST(ApiErrorTest, Diagnostics) {
  const std::string one = R"({"level":"spec","severity":"error","code":"a.b","message":"one"})";
  const std::string two = R"(["schema","warning","c.d","two"])";
  const std::string bad = R"({"level":"spec","severity":"error","code":"a.b"})";

  ApiError both = from(422, R"({"title":"Unprocessable","diagnostics":[)" + one + "," + two + "]}");
  ASSERT_EQ(both.diagnostics.size(), 2u);
  EXPECT_EQ(both.diagnostics[0].message, "one");
  EXPECT_EQ(both.diagnostics[1].severity, Severity::Warning);
  EXPECT_EQ(api_error_message(both), "422 Unprocessable");

  EXPECT_TRUE(from(422, R"({"diagnostics":[)" + one + "," + bad + "]}").diagnostics.empty());
  EXPECT_TRUE(from(422, R"({"diagnostics":{"a":1}})").diagnostics.empty());
}

TEST(ApiErrorTest, FoundUnderContext) {
  Error error = Error(from(409, R"({"title":"Conflict"})")).context("submitting CS-4");
  const ApiError* found = error.cause<ApiError>();
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->status, 409);
  EXPECT_EQ(error.to_string(), "submitting CS-4: 409 Conflict");
}

}  // namespace
}  // namespace wick
