// `assistant` end to end: the real binary against the scripted server.
#include <gtest/gtest.h>

#include "api/testing/scenario.h"

namespace wick {
namespace {

// Checks what the user sees and what goes over the wire for `get` and `set`. The `set` cases list
// two exchanges in order, because the command first GETs the list to learn its entity tag and then
// PUTs the replacement with that tag in `if-match`.
TEST(AssistantScenarios, Providers) {
  // In the etag case the file holds one provider but the PUT reply holds two, so `set 2
  // provider(s)` shows that the count comes from the reply. A `std::nullopt` header value means
  // that the header must be absent. A 412 from the server ends with status 3, while a file that
  // can't be read ends with status 1 and lists no exchange.
  run_scenarios({
      {.name = "assistant providers get",
       .args = {"assistant", "providers", "get"},
       .exchanges = {{.target = "/api/v1/assistant/providers",
                      .reply = json_reply(200, R"({"items":[{"name":"p","kind":"openai","api_key_set":false,)"
                                               R"("enabled":true,"models":[]}]})")}},
       .out = "NAME  KIND    BASE URL  API KEY  ENABLED  MODELS\np     openai  -         no       yes      -\n"},
      {.name = "assistant providers set copies the etag",
       .args = {"assistant", "providers", "set", "p.json"},
       .files = {{"p.json", R"([{"name":"p"}])"}},
       .exchanges = {{.target = "/api/v1/assistant/providers",
                      .reply = json_reply(200, R"({"items":[]})", {{"ETAG", "W/\"42\""}})},
                     {.method = "PUT",
                      .target = "/api/v1/assistant/providers",
                      .json_body = R"({"items":[{"name":"p"}]})",
                      .headers = {{"if-match", "W/\"42\""}, {"content-type", "application/json"}},
                      .reply = json_reply(200, R"({"items":[{"name":"p"},{"name":"q"}]})")}},
       .out = "set 2 provider(s)\n"},
      {.name = "assistant providers set without an etag, refused",
       .args = {"assistant", "providers", "set", "p.json"},
       .files = {{"p.json", R"({"items":[]})"}},
       .exchanges = {{.target = "/api/v1/assistant/providers", .reply = json_reply(200, "{}")},
                     {.method = "PUT",
                      .target = "/api/v1/assistant/providers",
                      .json_body = R"({"items":[]})",
                      .headers = {{"if-match", std::nullopt}},
                      .reply = json_reply(412, R"({"detail":"providers changed"})")}},
       .err = "error: 412 providers changed\n",
       .status = 3},
      {.name = "assistant providers set with a missing file sends nothing",
       .args = {"assistant", "providers", "set", "nope.json"},
       .err = "error: {dir}/nope.json: No such file or directory (os error 2)\n",
       .status = 1},
  });
}

}  // namespace
}  // namespace wick
