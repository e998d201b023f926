// `role-binding` end to end: the real binary against the scripted server.
#include <gtest/gtest.h>

#include "api/testing/scenario.h"
#include "commands/testing/lookup_replies.h"

namespace wick {
namespace {

// Follows a create to three different ends. A 409 from the server gives exit status 3 and its
// detail on the error line. A missing subject is refused by the parser with status 2 and the usage
// text, with no exchange scripted. A missing scope also gives status 2, but only after the user
// lookup, so that scenario scripts the GET and no POST.
TEST(RoleBindingScenarios, ThroughTheBinary) {
  // In the first scenario the lookup turns the team "ops" into "t-1", which is why the expected
  // body holds the id and not the typed name.
  run_scenarios({
      {.name = "role-binding create, refused by the server",
       .args = {"role-binding", "create", "--team", "ops", "--role", "viewer", "--tenant"},
       .exchanges = {{.target = "/api/v1/teams?limit=1000", .reply = json_reply(200, kTeams)},
                     {.method = "POST",
                      .target = "/api/v1/role-bindings",
                      .json_body = R"({"expires_at":null,"review_due":null,"role":"viewer",)"
                                   R"("scope":{"tenant":true},"subject_id":"t-1","subject_kind":"team"})",
                      .reply = json_reply(409, R"({"title":"Conflict","detail":"exists"})")}},
       .err = "error: 409 exists\n",
       .status = 3},
      {.name = "role-binding create without subject: parser error",
       .args = {"role-binding", "create", "--role", "viewer", "--tenant"},
       .err = "error: the following required arguments were not provided:\n  --user <USER>\n  --team <TEAM>\n\n"
              "Usage: wickctl role-binding create [OPTIONS] --user <USER> --team <TEAM> --role <ROLE>\n\n"
              "For more information, try '--help'.\n",
       .status = 2},
      {.name = "role-binding create without scope",
       .args = {"role-binding", "create", "--user", "alice", "--role", "viewer"},
       .exchanges = {{.target = "/api/v1/users?q=alice&limit=1000", .reply = json_reply(200, kAlice)}},
       .err = "error: give one of --tenant, --owner TEAM or --selector S\n",
       .status = 2},
  });
}

}  // namespace
}  // namespace wick
