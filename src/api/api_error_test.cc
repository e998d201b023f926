/*
 * Checks how a reply becomes an ApiError and how that error reads as text. Each test builds an
 * ApiResponse in memory, passes it through api_error_from_response and compares the fields, the
 * message or both with the expected ones. The tests go from plain and JSON bodies to HTML pages,
 * the kept body and diagnostics, and end with an error found again beneath added context.
 */
#include "api/api_error.h"

#include <gtest/gtest.h>

#include "core/json.h"

namespace wick {
namespace {

// Leaves the headers empty, so whatever is_html_page decides for a 5xx body here rests on the text
// alone.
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
  // A member of the wrong type counts as absent: code 7 becomes "" and a null title becomes "HTTP
  // 400". The body "busy" in quotes parses to a JSON string and then takes the same path as plain
  // text, while a quoted empty string leaves detail unset, so the title is shown. With an empty
  // 502 body the default title follows the status, which gives "502 HTTP 502".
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
    // The virtual message() must give the same text as the free function, since Error prints its
    // cause through it.
    EXPECT_EQ(e.message(), c.message) << c.name;
  }
}

// A 5xx HTML page, from the server or a proxy before it, is shown by its
// title or first line of text, one line at a bound; other pages and texts
// stay as they came.
TEST(ApiErrorTest, ErrorPagesByTheirTitle) {
  // The name is in lower case, as ApiResponse stores names; the value mixes case and has a
  // parameter, and must still count as HTML.
  const HeaderList html = {{"content-type", "Text/HTML; charset=utf-8"}};
  struct Case {
    const char* name;
    std::uint16_t status;
    HeaderList headers;
    std::string body;
    std::optional<std::string> detail;
  };
  // 201 bytes: the cut at 197 would fall inside the first e-acute.
  const std::string long_title = "<title>" + std::string(196, 'x') + "\u00e9\u00e9a</title>";
  // The 404 row has the same HTML header as the 5xx rows, so it shows that the status alone keeps
  // the page whole. In the long title row 196 bytes of x are kept and the ellipsis adds three, 199
  // in all.
  const std::vector<Case> cases = {
      {"a title, its blanks and line ends as one blank", 502, html,
       "<html><head><TITLE lang=en>\r\n 502  Bad\r\n Gateway </title></head><body>x</body></html>", "502 Bad Gateway"},
      {"no title: the first line of text", 500, html, "<html>\n<body>\n\n<h1>Internal</h1>error<p>more</p>",
       "Internal"},
      {"no content type, a doctype", 500, {}, "  <!DOCTYPE html><p>Down for maintenance</p>", "Down for maintenance"},
      {"no content type, an html tag", 503, {}, "<HTML><p>Busy</p></HTML>", "Busy"},
      {"an empty title: the first line of text", 500, html, "<title> </title><h1>Oops</h1>", "Oops"},
      {"a page without text: the title HTTP {status}", 502, html, "<html><body></body></html>", std::nullopt},
      {"a long title cut before a character it would split", 500, html, long_title, std::string(196, 'x') + "\u2026"},
      {"a 404 page is kept as the server sent it", 404, html, "<html><title>x</title></html>",
       "<html><title>x</title></html>"},
      {"a 500 text that is no page is kept", 500, {}, "<p>partial</p>", "<p>partial</p>"},
  };
  for (const Case& c : cases) {
    const ApiError e = api_error_from_response(ApiResponse{c.status, c.headers, c.body});
    EXPECT_EQ(e.detail, c.detail) << c.name;
    // Shortening affects detail alone; body still holds the whole page.
    EXPECT_EQ(e.body, Json(c.body)) << c.name;
  }
}

TEST(ApiErrorTest, BodyAsRead) {
  // An empty body is kept as an empty JSON string, not as null.
  EXPECT_EQ(from(502, "").body, Json(""));
  EXPECT_EQ(from(500, "oops").body, Json("oops"));
  EXPECT_EQ(from(400, "[1,2]").body, Json::array({1, 2}));
}

TEST(ApiErrorTest, Diagnostics) {
  // The first two are complete, one in object form and one in positional form; the third lacks the
  // required message.
  const std::string one = R"({"level":"spec","severity":"error","code":"a.b","message":"one"})";
  const std::string two = R"(["schema","warning","c.d","two"])";
  const std::string bad = R"({"level":"spec","severity":"error","code":"a.b"})";

  // Both forms may stand in one list, and their order is kept.
  ApiError both = from(422, R"({"title":"Unprocessable","diagnostics":[)" + one + "," + two + "]}");
  ASSERT_EQ(both.diagnostics.size(), 2u);
  EXPECT_EQ(both.diagnostics[0].message, "one");
  EXPECT_EQ(both.diagnostics[1].severity, Severity::Warning);
  // Diagnostics add nothing to the message: without detail or code it is the status and the title.
  EXPECT_EQ(api_error_message(both), "422 Unprocessable");

  // The good element is lost with the bad one, because deserialize_diagnostics returns at the
  // first failure. The next body has an object where the array belongs, which is passed over
  // without an error.
  EXPECT_TRUE(from(422, R"({"diagnostics":[)" + one + "," + bad + "]}").diagnostics.empty());
  EXPECT_TRUE(from(422, R"({"diagnostics":{"a":1}})").diagnostics.empty());
}

TEST(ApiErrorTest, FoundUnderContext) {
  Error error = Error(from(409, R"({"title":"Conflict"})")).context("submitting CS-4");
  const ApiError* found = error.cause<ApiError>();
  // Stops the test here, since the next line dereferences the pointer.
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->status, 409);
  EXPECT_EQ(error.to_string(), "submitting CS-4: 409 Conflict");
}

}  // namespace
}  // namespace wick
