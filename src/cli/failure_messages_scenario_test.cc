// Failures told so that the operator knows what happened and what to do:
// a certificate not trusted, a token refused, a page from a proxy instead
// of an answer, an input that is not there.
#include <string>

#include <gtest/gtest.h>

#include "api/testing/scenario.h"

namespace wick {
namespace {

// Two scenarios share this exchange, one plain and one with `-o json`, so any difference in their
// output comes from the output mode alone. The reply carries both a title and a detail, and the
// expected error line shows the detail: "401 token expired".
const Exchange kRevoke401{.method = "DELETE",
                          .target = "/api/v1/tokens/t-1",
                          .reply = json_reply(401, R"({"title":"Unauthorized","detail":"token expired"})")};

// Labels the page as HTML through its content type. The doctype scenario below builds its reply
// without this helper, because there the page must be recognised from its body alone.
ScriptedReply html_reply(std::uint16_t status, std::string page) {
  return ScriptedReply{.status = status, .headers = {{"content-type", "text/html"}}, .body = std::move(page)};
}

// Fixes the request to the one that `token revoke t-1` sends, so that the scenarios differ only in
// the reply.
Exchange revoke_answered(ScriptedReply reply) {
  return {.method = "DELETE", .target = "/api/v1/tokens/t-1", .reply = std::move(reply)};
}

// The advice depends on which credential was refused, not on the status alone. `agent enroll`
// sends an enrollment token, which a new login would not replace, so its 401 ends after the error
// line. That reply also has no detail, so the title "Unauthorized" stands in its place.
TEST(FailureMessageScenarios, WhatToCheckOrDo) {
  run_scenarios({
      {.name = "a server certificate the client does not trust: the CA settings to check",
       .args = {"token", "revoke", "t-1"},
       .env = {{"WICKCTL_CA_CERT", std::nullopt}},
       .err = "error: DELETE {server}/api/v1/tokens/t-1: SSL certificate problem: unable to get local issuer "
              "certificate\nIf the server uses a private CA, log in with `wickctl login --ca-cert FILE`, or set "
              "WICKCTL_CA_CERT.\n",
       .status = 1},
      {.name = "a 401 to the API token: log in again",
       .args = {"token", "revoke", "t-1"},
       .exchanges = {kRevoke401},
       .err = "error: 401 token expired\nThe server refused the API token: log in again with `wickctl login`, or set "
              "WICKCTL_TOKEN.\n",
       .status = 1},
      {.name = "a 401 in JSON mode: the body on stdout, the advice on stderr",
       .args = {"-o", "json", "token", "revoke", "t-1"},
       .exchanges = {kRevoke401},
       .out = "{\n  \"detail\": \"token expired\",\n  \"title\": \"Unauthorized\"\n}\n",
       .err = "error: 401 token expired\nThe server refused the API token: log in again with `wickctl login`, or set "
              "WICKCTL_TOKEN.\n",
       .status = 1},
      {.name = "a 401 from the agent listener is about the enrollment token: no login advice",
       .args = {"agent", "enroll", "telegraf", "--token", "wke_x", "--agent-url", "{server}", "--hostname", "web"},
       .exchanges = {{.method = "POST",
                      .target = "/agent/v1/telegraf/enroll",
                      .json_body = R"({"arch":"x86_64","hostname":"web","os":"linux","tls_cert":null,"tls_key":null})",
                      .reply = json_reply(401, R"({"title":"Unauthorized"})")}},
       .err = "error: 401 Unauthorized\n",
       .status = 1},
  });
}

// A proxy or a failing server may answer with a whole HTML page: its title,
// or its first line of text, stands for it, escaped and bounded.
TEST(FailureMessageScenarios, ErrorPagesShowTheirTitle) {
  // Title and heading hold the same words, and the lines end in CRLF, so the expected text also
  // shows that no carriage return reaches the message.
  const std::string nginx =
      "<html>\r\n<head><title>502 Bad Gateway</title></head>\r\n<body>\r\n<center><h1>502 Bad Gateway</h1>"
      "</center>\r\n<hr><center>nginx</center>\r\n</body>\r\n</html>\r\n";
  // The first number in each error is the reply's status; "502 502 Bad Gateway" repeats it because
  // the title has its own. The long title keeps 197 of its 300 letters plus an ellipsis, which is
  // three bytes in UTF-8, so 200 bytes in all. In the doctype page the text ends at the line feed
  // after the escape sequence, so neither "error" nor "more" is shown.
  run_scenarios({
      {.name = "a proxy's page: its title",
       .args = {"token", "revoke", "t-1"},
       .exchanges = {revoke_answered(html_reply(502, nginx))},
       .err = "error: 502 502 Bad Gateway\n",
       .status = 1},
      {.name = "a page without a title, found by its doctype: the first line of its text, escaped",
       .args = {"token", "revoke", "t-1"},
       .exchanges = {revoke_answered(
           {.status = 500, .body = "<!DOCTYPE html>\n<body>\n<h1>Internal \x1b[2J\n error</h1><p>more</p>"})},
       .err = "error: 500 Internal \\x1b[2J\n",
       .status = 1},
      {.name = "a long title: cut at its bound",
       .args = {"token", "revoke", "t-1"},
       .exchanges = {revoke_answered(html_reply(504, "<title>" + std::string(300, 'x') + "</title>"))},
       .err = "error: 504 " + std::string(197, 'x') + "\u2026\n",
       .status = 1},
      {.name = "a plain-text 500 stays as it is",
       .args = {"token", "revoke", "t-1"},
       .exchanges = {revoke_answered({.status = 500, .body = "database down"})},
       .err = "error: 500 database down\n",
       .status = 1},
  });
}

TEST(FailureMessageScenarios, AnInputThatIsNotThere) {
  // The base file is present, so the missing input is the only thing that can be reported. No
  // exchange is scripted, as the command fails on the local path.
  run_scenarios({
      {.name = "import telegraf of a path that does not exist",
       .args = {"import", "telegraf", "nosuch.conf"},
       .files = {{".glimmerwick/base.json", "{\"revision\": 1}\n"}},
       .err = "error: {dir}/nosuch.conf: No such file or directory (os error 2)\n",
       .status = 1},
  });
}

}  // namespace
}  // namespace wick
