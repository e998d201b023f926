// Replies that commands read members from must have the shape they read:
// a listing whose reply is no JSON object, or whose items are no array, or a
// reply nested past the JSON reader's bound, fails instead of printing an
// empty result with status 0.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "api/testing/scenario.h"

namespace wick {
namespace {

const std::string kDeep = std::string(128, '[') + std::string(128, ']');
const char* const kNotAnObject = "error: the reply to GET /api/v1/hosts?limit=1000 is not a JSON object\n";

Exchange hosts_page(std::string body) {
  return {.target = "/api/v1/hosts?limit=1000", .reply = json_reply(200, std::move(body))};
}

TEST(ListingReplyScenarios, RepliesOfAnotherShapeFail) {
  run_scenarios({
      {.name = "a proxy's HTML page",
       .args = {"hosts"},
       .exchanges = {hosts_page("<html><body>Service busy</body></html>")},
       .err = kNotAnObject,
       .status = 1},
      {.name = "invalid JSON, in JSON mode: nothing on standard output",
       .args = {"-o", "json", "hosts"},
       .exchanges = {hosts_page(R"({"items": [)")},
       .err = kNotAnObject,
       .status = 1},
      {.name = "an array", .args = {"hosts"}, .exchanges = {hosts_page("[]")}, .err = kNotAnObject, .status = 1},
      {.name = "a later page",
       .args = {"hosts"},
       .exchanges = {hosts_page(R"({"items": [{"name": "a"}], "next_cursor": "c2"})"),
                     {.target = "/api/v1/hosts?limit=1000&cursor=c2", .reply = json_reply(200, "\"busy\"")}},
       .err = "error: the reply to GET /api/v1/hosts?limit=1000&cursor=c2 is not a JSON object\n",
       .status = 1},
      {.name = "a listing nested past the bound",
       .args = {"-o", "json", "hosts"},
       .exchanges = {hosts_page(R"({"items": )" + kDeep + "}")},
       .err = "error: the reply to GET /api/v1/hosts?limit=1000: parse error at line 1, column 137: nesting deeper "
              "than 127 levels\n",
       .status = 1},
      {.name = "one object nested past the bound",
       .args = {"host", "show", "web"},
       .exchanges = {{.target = "/api/v1/hosts/web", .reply = json_reply(200, R"({"labels": )" + kDeep + "}")}},
       .err = "error: the reply to GET /api/v1/hosts/web: parse error at line 1, column 138: nesting deeper than 127 "
              "levels\n",
       .status = 1},
  });
}

std::string items_not_an_array(const std::string& request) {
  return "error: the reply to " + request + " has items that are not a JSON array\n";
}

// A listing's `items` that is there but no array is a listing the program
// cannot read, whether its pages are followed or it is read once; one
// without `items`, or with null, lists nothing.
TEST(ListingReplyScenarios, ItemsOfAnotherShapeFail) {
  const std::string web = R"({"name":"web","kind":"vm"})";
  run_scenarios({
      {.name = "every page: not an empty table",
       .args = {"hosts"},
       .exchanges = {hosts_page(R"({"items":"web"})")},
       .err = items_not_an_array("GET /api/v1/hosts?limit=1000"),
       .status = 1},
      {.name = "every page, JSON mode: not an empty list",
       .args = {"-o", "json", "rollout", "list"},
       .exchanges = {{.target = "/api/v1/rollouts?limit=1000", .reply = json_reply(200, R"({"items":{"0":{}}})")}},
       .err = items_not_an_array("GET /api/v1/rollouts?limit=1000"),
       .status = 1},
      {.name = "every page: the page named is the one that cannot be read, and nothing is printed",
       .args = {"hosts"},
       .exchanges = {{.target = "/api/v1/hosts?limit=1000",
                      .reply = json_reply(200, R"({"items":[)" + web + R"(],"next_cursor":"c2"})")},
                     {.target = "/api/v1/hosts?limit=1000&cursor=c2", .reply = json_reply(200, R"({"items":7})")}},
       .err = items_not_an_array("GET /api/v1/hosts?limit=1000&cursor=c2"),
       .status = 1},
      {.name = "every page: a page without items, or with null items, lists none of its own, and the next is read",
       .args = {"-o", "json", "hosts"},
       .exchanges = {hosts_page(R"({"next_cursor":"c2"})"),
                     {.target = "/api/v1/hosts?limit=1000&cursor=c2",
                      .reply = json_reply(200, R"({"items":null,"next_cursor":"c3"})")},
                     {.target = "/api/v1/hosts?limit=1000&cursor=c3",
                      .reply = json_reply(200, R"({"items":[)" + web + "]}")}},
       .out = "{\n  \"items\": [\n    {\n      \"kind\": \"vm\",\n      \"name\": \"web\"\n    }\n  ],\n"
              "  \"next_cursor\": null\n}\n"},
      {.name = "one page: not an empty table",
       .args = {"token", "list"},
       .exchanges = {{.target = "/api/v1/tokens", .reply = json_reply(200, R"({"items":{"0":{"name":"ci"}}})")}},
       .err = items_not_an_array("GET /api/v1/tokens"),
       .status = 1},
      {.name = "one page, JSON mode: fails as in table mode",
       .args = {"-o", "json", "token", "list"},
       .exchanges = {{.target = "/api/v1/tokens", .reply = json_reply(200, R"({"items":"ci"})")}},
       .err = items_not_an_array("GET /api/v1/tokens"),
       .status = 1},
      {.name = "one page: without items, an empty table",
       .args = {"token", "list"},
       .exchanges = {{.target = "/api/v1/tokens", .reply = json_reply(200, "{}")}},
       .out = "ID  NAME  PREFIX  OWNER  ROLES  EXPIRES  LAST USED  REVOKED\n"},
      {.name = "a lookup: not 'no such zone'",
       .args = {"zone", "delete", "10.0.0.0/8"},
       .exchanges = {{.target = "/api/v1/network-zones",
                      .reply = json_reply(200, R"({"items":{"0":{"cidr":"10.0.0.0/8","id":"z1"}}})")}},
       .err = items_not_an_array("GET /api/v1/network-zones"),
       .status = 1},
      {.name = "a lookup, JSON mode: the same",
       .args = {"-o", "json", "journey", "explore", "stop"},
       .exchanges = {{.target = "/api/v1/explore-sessions", .reply = json_reply(200, R"({"items":"s1"})")}},
       .err = items_not_an_array("GET /api/v1/explore-sessions"),
       .status = 1},
  });
}

// A page's next_cursor is a text, or null or absent on the last page; one
// of any other kind names no page, and the listing fails there instead of
// printing its first pages as if they were all of it: nothing on standard
// output, in either mode.
TEST(ListingReplyScenarios, CursorsOfAnotherKindFail) {
  const std::string web = R"({"name":"web","kind":"vm"})";
  std::vector<Scenario> rows;
  for (const char* cursor : {"7", "1.5", "true", "false", "[]", R"(["c2"])", "{}", R"({"cursor":"c2"})"}) {
    const std::string page = R"({"items":[)" + web + R"(],"next_cursor":)" + cursor + "}";
    rows.push_back({.name = std::string("the first page's, a table: ") + cursor,
                    .args = {"hosts"},
                    .exchanges = {hosts_page(page)},
                    .err = "error: the reply to GET /api/v1/hosts?limit=1000 has a next_cursor that is neither a "
                           "JSON string nor null\n",
                    .status = 1});
    rows.push_back({.name = std::string("a later page's, in JSON mode: ") + cursor,
                    .args = {"-o", "json", "hosts"},
                    .exchanges = {hosts_page(R"({"items":[)" + web + R"(],"next_cursor":"c2"})"),
                                  {.target = "/api/v1/hosts?limit=1000&cursor=c2", .reply = json_reply(200, page)}},
                    .err = "error: the reply to GET /api/v1/hosts?limit=1000&cursor=c2 has a next_cursor that is "
                           "neither a JSON string nor null\n",
                    .status = 1});
  }
  run_scenarios(rows);
}

}  // namespace
}  // namespace wick
