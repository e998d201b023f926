/*
 * Checks the `trust-anchor` family against a fake server and its table against golden text. The
 * command tests run a typed line with replies queued beforehand, then compare the requests sent
 * and the text printed. The render tests share one set of golden cases, built on the family's own
 * column list.
 */
#include <gtest/gtest.h>

#include "commands/testing/fake_server_context.h"
#include "commands/testing/family_line.h"
#include "commands/testing/listing_renderers.h"
#include "commands/testing/render_harness.h"
#include "commands/trust_anchor/trust_anchor_family.h"
#include "core/json.h"
#include "core/testing/temp_dir.h"

namespace wick {
namespace {

TEST(TrustAnchorCommand, CreateSendsTheFileUnchanged) {
  TempDir dir;
  const std::string pem = "-----BEGIN CERTIFICATE-----\nAAA\n-----END CERTIFICATE-----\n";
  write_test_file(dir.path() / "ca.pem", pem);
  write_test_file(dir.path() / "empty.pem", "");
  // The bytes 0xFF and 0xFE occur in no valid UTF-8 text, so this file can be opened but its
  // content cannot become a JSON string.
  write_test_file(dir.path() / "bad.pem", "\xff\xfe");
  // An empty `body` marks a case that must fail. An empty `error` then means that the message is
  // not compared, as for the file that is not UTF-8.
  struct Case {
    const char* name;
    std::string file;
    std::string body;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"relative to the start directory", "ca.pem",
       Json{{"ca_pem", pem}, {"crl_url", nullptr}, {"host_mapping", nullptr}, {"name", "corp"}}.dump(), ""},
      {"empty file", (dir.path() / "empty.pem").string(),
       R"({"ca_pem":"","crl_url":null,"host_mapping":null,"name":"corp"})", ""},
      {"missing file", "nope.pem", "", (dir.path() / "nope.pem").string() + ": No such file or directory (os error 2)"},
      {"not UTF-8", "bad.pem", "", ""},
  };
  for (const Case& c : cases) {
    FakeServerContext f;
    // Relative names resolve against this directory, not the one the test process runs in;
    // "ca.pem" is found only here.
    f.ctx.cwd = dir.path();
    // Queued for the failing cases too, so a request sent by mistake would get a normal reply and
    // show up in the request list.
    f.fake->reply(201, R"({"id":"ta-1"})");
    auto result = run_family_line(f.ctx, "trust-anchor", {"create", "corp", "--ca-cert", c.file});
    if (c.body.empty()) {
      ASSERT_FALSE(result) << c.name;
      if (!c.error.empty()) {
        EXPECT_EQ(result.error().to_string(), c.error) << c.name;
      }
      EXPECT_TRUE(f.requests().empty()) << c.name;
      continue;
    }
    ASSERT_TRUE(result) << c.name << ": " << result.error().to_string();
    // Stops the test before the element access below, which needs one sent request.
    ASSERT_EQ(f.fake->sent().size(), 1u);
    // Parsing and dumping again puts the sent body into the same compact form as the expected
    // text, so only content can differ.
    EXPECT_EQ(parse_json(*f.fake->sent()[0].body)->dump(), c.body) << c.name;
    EXPECT_EQ(f.out.text(), "created trust anchor corp (ta-1)\n") << c.name;
  }
}

// Deleting by name takes two replies: the listing turns "corp" into "ta-1", and the second request
// uses that id. An argument in UUID form goes straight into the path, so one reply is enough. In
// JSON mode the output is the fixed confirmation, not the reply's own `gone` member.
TEST(TrustAnchorCommand, ListAndDelete) {
  const std::vector<FamilyCase> cases = {
      {.name = "list shows not_after in full",
       .args = {"list"},
       .replies = {{200, R"({"items":[{"id":"1","name":"corp","not_after":"2030-01-01T00:00:00.5+02:00"}]})"}},
       .requests = {"GET /api/v1/trust-anchors"},
       .out = "ID  NAME  SUBJECT  NOT AFTER                    CRL  HOST MAPPING\n"
              "1   corp  -        2030-01-01T00:00:00.5+02:00  -    -\n"},
      {.name = "delete by name confirms with the id",
       .args = {"delete", "corp"},
       .replies = {{200, R"({"items":[{"name":"corp","id":"ta-1"}]})"}, {204, ""}},
       .requests = {"GET /api/v1/trust-anchors", "DELETE /api/v1/trust-anchors/ta-1"},
       .out = "deleted trust anchor ta-1\n"},
      {.name = "delete in JSON mode",
       .args = {"delete", "01234567-89ab-cdef-abcd-ef0123456789"},
       .replies = {{200, R"({"gone":true})"}},
       .requests = {"DELETE /api/v1/trust-anchors/01234567-89ab-cdef-abcd-ef0123456789"},
       .out = "{\n  \"ok\": true\n}\n",
       .json = true},
  };
  for (const FamilyCase& c : cases) check_family_case("trust-anchor", c);
}

// The item has no `crl_url`, so its cell shows "-"; the other columns keep the reply's text,
// fractional seconds included.
std::vector<GoldenCase> trust_anchor_cases() {
  return {
      {"trust anchors: not_after shown in full", items_renderer(trust_anchor_columns()),
       R"({"items": [{"id": "ta1", "name": "corp", "subject": "CN=Corp CA",
                      "not_after": "2030-01-01T00:00:00.000Z", "host_mapping": "cn"}]})",
       "ID   NAME  SUBJECT     NOT AFTER                 CRL  HOST MAPPING\n"
       "ta1  corp  CN=Corp CA  2030-01-01T00:00:00.000Z  -    cn\n"},
  };
}

TEST(RenderTrustAnchors, TableTexts) { expect_table_texts(trust_anchor_cases()); }
TEST(RenderTrustAnchors, JsonModePrintsTheReplyAsReceived) { expect_replies_as_json(trust_anchor_cases()); }
TEST(RenderTrustAnchors, AnyReplyShapeRenders) { expect_any_shape_renders(trust_anchor_cases()); }

}  // namespace
}  // namespace wick
