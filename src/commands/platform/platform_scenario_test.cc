// `platform` end to end: the real binary against the scripted server.
#include <gtest/gtest.h>

#include "api/testing/scenario.h"

namespace wick {
namespace {

// The lookup that turns the text acme into a tenant. The commands that name a tenant must send it
// before their own request, so it stands first in their exchanges.
constexpr const char* kSearch = "/api/v1/platform/tenants?q=acme&limit=1000";
// One match whose slug and id differ, so a path built from the typed text and not from the id
// would miss the scripted target.
constexpr const char* kAcme = R"({"items":[{"slug":"acme","id":"t-1"}]})";

// Each scenario lists the requests in the order they must arrive. The listing sends no search text
// and shows the +00:00 time as Z without its fraction. For show, the server sends slug before
// limits, yet the output has limits first, because the fields come in key order, and the nested
// object prints as hosts=5.
TEST(PlatformScenarios, Tenants) {
  // The update of an unknown tenant names a file that is never created and still expects the
  // tenant error, which pins the order of lookup and file read. Delete receives a 202 with a
  // running operation, but no GET for op-1 is scripted: the command confirms and ends. When two
  // tenants carry the slug acme, delete stops with status 2 after the lookup, and no DELETE is
  // scripted, so neither tenant may be touched.
  run_scenarios({
      {.name = "platform tenant list",
       .args = {"platform", "tenant", "list"},
       .exchanges = {{.target = "/api/v1/platform/tenants?limit=1000",
                      .reply = json_reply(200, R"({"items":[{"slug":"acme","display_name":"Acme","state":"active",)"
                                               R"("id":"t-1","created_at":"2026-01-02T03:04:05.6+00:00"}]})")}},
       .out = "SLUG  NAME  STATE   ID   CREATED\nacme  Acme  active  t-1  2026-01-02T03:04:05Z\n"},
      {.name = "platform tenant show",
       .args = {"platform", "tenant", "show", "acme"},
       .exchanges = {{.target = kSearch, .reply = json_reply(200, kAcme)},
                     {.target = "/api/v1/platform/tenants/t-1",
                      .reply = json_reply(200, R"({"slug":"acme","limits":{"hosts":5}})")}},
       .out = "limits: hosts=5\nslug:   acme\n"},
      {.name = "platform tenant update",
       .args = {"platform", "tenant", "update", "acme", "p.json"},
       .files = {{"p.json", R"({"state":"suspended"})"}},
       .exchanges = {{.target = kSearch, .reply = json_reply(200, kAcme)},
                     {.method = "PATCH",
                      .target = "/api/v1/platform/tenants/t-1",
                      .json_body = R"({"state":"suspended"})",
                      .reply = json_reply(200, "{}")}},
       .out = "updated tenant acme\n"},
      {.name = "platform tenant update of an unknown tenant reads no file",
       .args = {"platform", "tenant", "update", "acme", "missing.json"},
       .exchanges = {{.target = kSearch, .reply = json_reply(200, R"({"items":[]})")}},
       .err = "error: no tenant \"acme\"\n",
       .status = 1},
      {.name = "platform tenant delete does not poll",
       .args = {"platform", "tenant", "delete", "acme"},
       .exchanges = {{.target = kSearch, .reply = json_reply(200, kAcme)},
                     {.method = "DELETE",
                      .target = "/api/v1/platform/tenants/t-1",
                      .reply = json_reply(202, R"({"id":"op-1","state":"running"})")}},
       .out = "deleting tenant acme\n"},
      {.name = "platform tenant delete of an ambiguous slug",
       .args = {"platform", "tenant", "delete", "acme"},
       .exchanges = {{.target = kSearch,
                      .reply =
                          json_reply(200, R"({"items":[{"slug":"acme","id":"t-1"},{"slug":"acme","id":"t-2"}]})")}},
       .err = "error: \"acme\" matches several tenants; give the id\n",
       .status = 2},
  });
}

// The id a lookup returns is the server's text: in the path it is one
// segment, encoded, and names no other path.
TEST(PlatformScenarios, ResolvedIdsAreEncoded) {
  // An id with slashes and parent steps. Put into the path as it stands, ../../tokens/t-9 would
  // climb from platform/tenants to a path under /api/v1/tokens.
  const Exchange lookup{.target = kSearch,
                        .reply = json_reply(200, R"({"items":[{"slug":"acme","id":"../../tokens/t-9"}]})")};
  // The slashes become %2F while the dots stay, so the whole id remains one segment below tenants.
  const std::string tenant = "/api/v1/platform/tenants/..%2F..%2Ftokens%2Ft-9";
  // Show, update and delete are each run with this id, since each builds its own request; a new
  // command that takes a tenant belongs here too.
  run_scenarios({
      {.name = "show",
       .args = {"platform", "tenant", "show", "acme"},
       .exchanges = {lookup, {.target = tenant, .reply = json_reply(200, R"({"slug":"acme"})")}},
       .out = "slug: acme\n"},
      {.name = "update",
       .args = {"platform", "tenant", "update", "acme", "p.json"},
       .files = {{"p.json", "{}"}},
       .exchanges = {lookup, {.method = "PATCH", .target = tenant, .json_body = "{}", .reply = json_reply(200, "{}")}},
       .out = "updated tenant acme\n"},
      {.name = "delete",
       .args = {"platform", "tenant", "delete", "acme"},
       .exchanges = {lookup, {.method = "DELETE", .target = tenant, .reply = json_reply(202, "{}")}},
       .out = "deleting tenant acme\n"},
  });
}

// Covers the import's ways to end and the audit filter. The confirmation and failure messages
// carry the full path, written {dir} here, though the argument is relative. In the audit case acme
// is looked up first and the query then holds t-1, not the slug; members missing from the event
// show as dashes.
TEST(PlatformScenarios, CatalogAndAudit) {
  // The length is given because the text starts with a zero byte, at which a plain C string would
  // end. It counts two leading bytes, the six letters of signed and one last byte, 9 in all. Bytes
  // that are not valid text show that the bundle is sent unparsed.
  const std::string bundle("\x00\x01signed\xff", 9);
  // In the first case the progress line goes to stderr, so stdout holds the confirmation alone.
  // The failed import gets its final state in the 202 itself, so no poll is scripted, yet it
  // counts as waited for and ends with status 3. An empty file is still sent, as an empty body.
  // The HTML reply contains an id inside its text, which must not be picked out, and the truncated
  // JSON fails the same way in JSON mode. The missing file has no exchange at all, as reading
  // comes before sending.
  run_scenarios({
      {.name = "platform catalog import waits for the operation",
       .args = {"platform", "catalog", "import", "b.bundle"},
       .files = {{"b.bundle", bundle}},
       .exchanges = {{.method = "POST",
                      .target = "/api/v1/platform/catalog/bundles",
                      .raw_body = bundle,
                      .headers = {{"content-type", "application/octet-stream"}},
                      .reply = json_reply(202, R"({"id":"op-1","kind":"import","state":"running"})")},
                     {.target = "/api/v1/operations/op-1",
                      .reply = json_reply(200, R"({"id":"op-1","kind":"import","state":"succeeded"})")}},
       .out = "imported {dir}/b.bundle\n",
       .err = "import running\n"},
      {.name = "platform catalog import whose operation failed",
       .args = {"platform", "catalog", "import", "b.bundle"},
       .files = {{"b.bundle", bundle}},
       .exchanges = {{.method = "POST",
                      .target = "/api/v1/platform/catalog/bundles",
                      .raw_body = bundle,
                      .reply = json_reply(202, R"({"id":"op-1","state":"failed","error":"bad signature"})")}},
       .err = "import of {dir}/b.bundle failed: bad signature\n",
       .status = 3},
      {.name = "platform catalog import of an empty file, --no-wait",
       .args = {"--no-wait", "-o", "json", "platform", "catalog", "import", "e.bundle"},
       .files = {{"e.bundle", ""}},
       .exchanges = {{.method = "POST",
                      .target = "/api/v1/platform/catalog/bundles",
                      .raw_body = "",
                      .reply = json_reply(202, R"({"id":"op-1","state":"running"})")}},
       .out = "{\n  \"id\": \"op-1\",\n  \"state\": \"running\"\n}\n"},
      {.name = "platform catalog import whose 202 reply is not JSON: no confirmation, no polling",
       .args = {"platform", "catalog", "import", "b.bundle"},
       .files = {{"b.bundle", bundle}},
       .exchanges = {{.method = "POST",
                      .target = "/api/v1/platform/catalog/bundles",
                      .raw_body = bundle,
                      .reply = json_reply(202, R"(<html>accepted {"id":"op-1"}</html>)")}},
       .err = "error: the reply to POST /api/v1/platform/catalog/bundles is not JSON: the operation it started "
              "cannot be followed\n",
       .status = 1},
      {.name = "platform catalog import whose 202 reply is cut short, JSON mode",
       .args = {"-o", "json", "platform", "catalog", "import", "b.bundle"},
       .files = {{"b.bundle", bundle}},
       .exchanges = {{.method = "POST",
                      .target = "/api/v1/platform/catalog/bundles",
                      .raw_body = bundle,
                      .reply = json_reply(202, R"({"id":"op-1","state":"run)")}},
       .err = "error: the reply to POST /api/v1/platform/catalog/bundles is not JSON: the operation it started "
              "cannot be followed\n",
       .status = 1},
      {.name = "platform catalog import of a missing file",
       .args = {"platform", "catalog", "import", "nope.bundle"},
       .err = "error: {dir}/nope.bundle: No such file or directory (os error 2)\n",
       .status = 1},
      {.name = "platform audit for one tenant",
       .args = {"platform", "audit", "--tenant", "acme", "--action", "login"},
       .exchanges = {{.target = kSearch, .reply = json_reply(200, kAcme)},
                     {.target = "/api/v1/platform/audit/events?tenant_id=t-1&action=login&limit=1000",
                      .reply = json_reply(200, R"({"items":[{"seq":5,"action":"login"}]})")}},
       .out = "SEQ  TIME  ACTOR  ACTION  OBJECT  ID  DETAILS\n5    -     -      login   -       -   -\n"},
  });
}

}  // namespace
}  // namespace wick
