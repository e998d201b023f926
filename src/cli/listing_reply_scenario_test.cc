// Replies that commands read members from must have the shape they read:
// a listing whose reply is no JSON object, or a reply nested past the JSON
// reader's bound, fails instead of printing an empty result with status 0.
#include <string>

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

}  // namespace
}  // namespace wick
