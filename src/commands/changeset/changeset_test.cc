/*
 * Checks the change-set commands from two sides: whole command runs against canned replies, and
 * the rendering functions called directly on JSON. The command rows compare requests, bodies,
 * output and exit status. The rows of changesets_cases feed three tests, for the table text, for
 * JSON mode and for replies of other shapes, so a row added there takes part in all three. Small
 * adapters give renderers that need more than a reply the common Renderer signature. The remaining
 * tests compare the validation text, the link and the detail view with exact strings, down to
 * padding and trailing spaces.
 */
#include <gtest/gtest.h>

#include "api/http_transport.h"
#include "commands/changeset/changeset_render.h"
#include "commands/framework/command_context.h"
#include "commands/testing/family_line.h"
#include "commands/testing/listing_renderers.h"
#include "commands/testing/render_harness.h"
#include "core/json.h"

namespace wick {
namespace {

// Change-set commands that name their change set: no working copy needed.
TEST(ChangeSetCommand, RequestsAndOutput) {
  // Replies answer the requests in the listed order, and bodies has one entry per POST and none
  // for a GET. Review and merge read the change set first: the digest they post comes from that
  // reply, "d7" in the first merge row, and is null when the reply has none. An operation that is
  // already succeeded in the POST reply is not polled, so the next request is the change set's
  // GET. A space becomes %20 in a path ("a b") but + in a query ("u 1"). Rows that fail while
  // parsing the command line expect no request.
  const std::vector<FamilyCase> cases = {
      {.name = "review sends decision and digest only when nothing else is given",
       .args = {"review", "CS-12", "comment"},
       .replies = {{200, R"({"number":12})"}, {201, R"({"decision":"comment"})"}},
       .requests = {"GET /api/v1/change-sets/CS-12", "POST /api/v1/change-sets/CS-12/reviews"},
       .bodies = {R"({"decision":"comment","digest":null})"},
       .out = "comment CS-12 as -\n"},
      {.name = "review with a comment and teams in command-line order",
       .args = {"review", "a b", "approve", "-m", "fine", "--as", "sre", "--as", "ops", "--as", "db"},
       .replies = {{200, R"({"number":3,"digest":{"v":1}})"},
                   {201, R"({"decision":"approve","acting_teams":["sre","ops","db"]})"}},
       .requests = {"GET /api/v1/change-sets/a%20b", "POST /api/v1/change-sets/a%20b/reviews"},
       .bodies = {R"({"acting_teams":["sre","ops","db"],"comment":"fine","decision":"approve","digest":{"v":1}})"},
       .out = "approve CS-3 as sre,ops,db\n"},
      {.name = "one --as takes the words up to the next option",
       .args = {"review", "12", "approve", "--as", "sre", "ops", "-m", "fine", "--as", "db"},
       .replies = {{200, R"({"number":12})"}, {201, R"({"decision":"approve"})"}},
       .requests = {"GET /api/v1/change-sets/12", "POST /api/v1/change-sets/12/reviews"},
       .bodies = {R"({"acting_teams":["sre","ops","db"],"comment":"fine","decision":"approve","digest":null})"},
       .out = "approve CS-12 as -\n"},
      {.name = "words after --as are teams, not the change set and decision",
       .args = {"review", "--as", "sre", "12", "approve"},
       .error = "error: the following required arguments were not provided:\n  <CS>\n  <DECISION>\n\n"
                "Usage: wickctl changeset review [OPTIONS] <CS> <DECISION>\n\nFor more information, try '--help'.\n"},
      {.name = "merge always sends start_rollout",
       .args = {"merge", "7"},
       .replies = {{200, R"({"number":7,"digest":"d7"})"},
                   {200, R"({"revision":40,"rollouts":[{"number":2,"agent_kind":"vector","state":"running"}]})"}},
       .requests = {"GET /api/v1/change-sets/7", "POST /api/v1/change-sets/7/merge"},
       .bodies = {R"({"digest":"d7","start_rollout":false})"},
       .out = "merged CS-7 as r40\nrollout RO-2 (vector) running\n"},
      {.name = "merge --rollout",
       .args = {"merge", "7", "--rollout"},
       .replies = {{200, R"({"number":7})"}, {200, R"({"revision":40})"}},
       .requests = {"GET /api/v1/change-sets/7", "POST /api/v1/change-sets/7/merge"},
       .bodies = {R"({"digest":null,"start_rollout":true})"},
       .out = "merged CS-7 as r40\n"},
      {.name = "close in JSON mode names the change set as a string",
       .args = {"close", "12"},
       .replies = {{200, R"({"state":"closed"})"}},
       .requests = {"POST /api/v1/change-sets/12/close"},
       .bodies = {"{}"},
       .out = "{\n  \"closed\": \"12\"\n}\n",
       .json = true},
      {.name = "close in table mode",
       .args = {"close", "CS-12"},
       .replies = {{200, "{}"}},
       .requests = {"POST /api/v1/change-sets/CS-12/close"},
       .bodies = {"{}"},
       .out = "closed CS-12\n"},
      {.name = "revert sends a null reference",
       .args = {"revert", "41", "-m", "undo"},
       .replies = {{201, R"({"number":13,"files_changed":2})"}},
       .requests = {"POST /api/v1/change-sets"},
       .bodies = {R"({"external_ref":null,"revert_revision":41,"title":"undo"})"},
       .out = "CS-13 draft reverting r41: 2 file(s)\nhttps://fake.example/change-sets/13\n"},
      {.name = "list orders the query state, author, needs_review_by_me",
       .args = {"list", "--needs-review", "--mine", "--state", "open"},
       .replies = {{200, R"({"id":"u 1"})"}, {200, R"({"items":[]})"}},
       .requests = {"GET /api/v1/me",
                    "GET /api/v1/change-sets?state=open&author=u+1&needs_review_by_me=true&limit=1000"},
       .out = "CHANGE SET  STATE  APPROVED  VALIDATED  AUTHOR  BASE  TITLE\n"},
      {.name = "list --mine without a text id lists nothing, rather than everyone's",
       .args = {"list", "--mine"},
       .replies = {{200, R"({"id":5})"}},
       .requests = {"GET /api/v1/me"},
       .error = "the reply to GET /api/v1/me has an id that is not text: 5"},
      {.name = "a passing validation",
       .args = {"validate", "12"},
       .replies = {{202, R"({"id":"op1","state":"succeeded"})"},
                   {200, R"({"number":12,"validation":{"ok":true},"validated":true})"}},
       .requests = {"POST /api/v1/change-sets/12/validate", "GET /api/v1/change-sets/12"},
       .bodies = {"{}"},
       .out = "CS-12: validation passed\n"},
      {.name = "validated must be the boolean true",
       .args = {"validate", "12"},
       .replies = {{202, R"({"id":"op1","state":"succeeded"})"},
                   {200, R"({"number":12,"validation":{"ok":true},"validated":"true"})"}},
       .requests = {"POST /api/v1/change-sets/12/validate", "GET /api/v1/change-sets/12"},
       .bodies = {"{}"},
       .out = "CS-12: validation failed\n",
       .status = 3},
      {.name = "a failed validation run reports error.detail",
       .args = {"validate", "12"},
       .replies = {{202, R"({"id":"op1","state":"failed","error":{"detail":"renderer down"}})"}},
       .requests = {"POST /api/v1/change-sets/12/validate"},
       .bodies = {"{}"},
       .error = "validation failed to run: renderer down"},
      {.name = "a failed validation run without a detail reports the error's JSON",
       .args = {"validate", "12"},
       .replies = {{202, R"({"id":"op1","state":"failed","error":{"code":7}})"}},
       .requests = {"POST /api/v1/change-sets/12/validate"},
       .bodies = {"{}"},
       .error = "validation failed to run: {\"code\":7}"},
      {.name = "a validation reply without an operation id",
       .args = {"validate", "12"},
       .replies = {{202, R"({"state":"queued"})"}},
       .requests = {"POST /api/v1/change-sets/12/validate"},
       .bodies = {"{}"},
       .error = "no operation id in {\"state\":\"queued\"}"},
  };
  // The rows' args start at the subcommand; the family word "changeset" is supplied here.
  for (const FamilyCase& c : cases) check_family_case("changeset", c);
}

// The verdict is an argument of the renderer and is not taken from the reply, so it is bound here.
// It is captured by value because the returned renderer outlives this call.
Renderer validation(bool valid) {
  return
      [valid](const CommandContext& ctx, const Json& reply) { return render_change_set_validation(ctx, reply, valid); };
}

// Binds the reverted revision and the link, which the reply does not carry; the reply gives only
// the new number and the file count. The link ends in 12 while the reply says 13, which shows that
// it is printed as passed.
Status revert_of_r41(const CommandContext& ctx, const Json& reply) {
  return render_revert_draft(ctx, reply, 41, "https://gw.example/change-sets/12");
}

// Adapts render_review and render_merge, which also take the change set read before the write. Its
// number is fixed at 12, so a row whose reply says 99 must still print CS-12. The function pointer
// is copied into the lambda, which is called after this function has returned.
Renderer with_change_set(Status (*render)(const CommandContext&, const Json&, const Json&)) {
  return [render](const CommandContext& ctx, const Json& reply) {
    return render(ctx, reply, Json::parse(R"({"number": 12, "title": "read before"})"));
  };
}

// Only the link is fixed here; number, state, approval and findings come from the reply.
Status submit_with_link(const CommandContext& ctx, const Json& reply) {
  return render_submit(ctx, reply, "https://gw.example/change-sets/12");
}

// One finding with file, line and path, one with no location, and one element that is not an
// object, which is reported by its position counted from 1, here 3. The text is spliced into
// larger replies, so it must stay a complete JSON array.
const char* const kDiagnostics =
    R"([{"level": "schema", "severity": "error", "code": "schema.type", "message": "expected a number",
         "file": "layers/base.toml", "line": 12, "path": "inputs.cpu"},
        {"level": "spec", "severity": "warning", "code": "spec.unused", "message": "unused"},
        "not a diagnostic"])";

// Each row holds a name, a renderer, the reply as JSON text and the expected table text. Other
// tests run the same rows, so a renderer put here must also cope with JSON mode and with replies
// of unexpected shapes.
std::vector<GoldenCase> changesets_cases() {
  // A missing text or boolean shows as "-", but a missing number shows as null behind its prefix:
  // CS-null, rnull, RO-null. Columns grow to their widest cell, so rnull, five characters, pushes
  // TITLE one place to the right of where the empty list has it. The passed-validation row takes
  // its expected text from format_change_set_validation, which ties the renderer to that function;
  // FormatChangeSetValidation checks the wording itself. Approval counts only as the boolean true:
  // "yes" in the last row prints no ", approved".
  return {
      {"change set list", rows_renderer(change_set_row_headers(), change_set_row),
       R"({"items": [{"number": 12, "state": "open", "approved": true, "validated": false,
                      "author": "ann", "base_revision": 41, "title": "raise interval"},
                     {"title": "no number"}]})",
       "CHANGE SET  STATE  APPROVED  VALIDATED  AUTHOR  BASE   TITLE\n"
       "CS-12       open   yes       no         ann     r41    raise interval\n"
       "CS-null     -      -         -          -       rnull  no number\n"},
      {"change set list without items", rows_renderer(change_set_row_headers(), change_set_row), R"({"items": null})",
       "CHANGE SET  STATE  APPROVED  VALIDATED  AUTHOR  BASE  TITLE\n"},
      {"change set validation passed", validation(true),
       std::string(R"({"number": 12, "validated": true, "validation": {"ok": true, "diagnostics": )") + kDiagnostics +
           "}}",
       format_change_set_validation(
           Json::parse(std::string(R"({"number": 12, "validation": {"diagnostics": )") + kDiagnostics + "}}"), true)},
      {"change set validation failed", validation(false), R"({"number": 12})", "CS-12: validation failed\n"},
      {"revert draft", revert_of_r41, R"({"number": 13, "files_changed": 2})",
       "CS-13 draft reverting r41: 2 file(s)\n"
       "https://gw.example/change-sets/12\n"},
      {"review: the number of the change set read before", with_change_set(render_review),
       R"({"decision": "approve", "number": 99, "acting_teams": ["ops", "dba"]})", "approve CS-12 as ops,dba\n"},
      {"review with an odd decision and no teams", with_change_set(render_review), R"({"decision": 1})",
       " CS-12 as -\n"},
      {"merge with the rollouts it started", with_change_set(render_merge),
       R"({"revision": 43, "rollouts": [{"number": 7, "agent_kind": "telegraf", "state": "running"},
                                        {"agent_kind": 5}]})",
       "merged CS-12 as r43\n"
       "rollout RO-7 (telegraf) running\n"
       "rollout RO-null () \n"},
      {"merge without rollouts", with_change_set(render_merge), R"({"revision": 43})", "merged CS-12 as r43\n"},
      {"submit: findings, state, approval, link", submit_with_link,
       std::string(R"({"number": 12, "state": "open", "approved": true, "validation": {"diagnostics": )") +
           kDiagnostics + "}}",
       "error [schema] layers/base.toml:12 inputs.cpu: expected a number (schema.type)\n"
       "warning [spec] unused (spec.unused)\n"
       "unreadable diagnostic 3: invalid type: string \"not a diagnostic\", expected struct Diagnostic\n"
       "CS-12 open, approved\n"
       "https://gw.example/change-sets/12\n"},
      {"submit not approved", submit_with_link, R"({"number": 12, "state": "draft", "approved": "yes"})",
       "CS-12 draft\n"
       "https://gw.example/change-sets/12\n"},
  };
}

TEST(RenderChangeSets, TableTexts) { expect_table_texts(changesets_cases()); }
// Review and merge print the server's reply, not the change set read before.
TEST(RenderChangeSets, JsonModePrintsTheReplyAsReceived) { expect_replies_as_json(changesets_cases()); }
TEST(RenderChangeSets, AnyReplyShapeRenders) { expect_any_shape_renders(changesets_cases()); }

// Varies the argument that with_change_set holds fixed: the reply stays well formed while the
// change set read before it takes other shapes.
TEST(RenderChangeSets, AnyShapeOfTheChangeSetReadBeforeRenders) {
  const Json reply = Json::parse(R"({"decision": "approve", "revision": 43})");
  for (const Json& change_set : shape_variants(Json::parse(R"({"number": 12})"))) {
    // Both functions must keep the same signature, or the type of the braced list cannot be
    // deduced.
    for (auto render : {render_review, render_merge}) {
      // Capturing by reference is enough, since the renderer is used only within this iteration.
      const RenderRun run = run_renderer(
          [&](const CommandContext& ctx, const Json& r) { return render(ctx, r, change_set); }, reply, false);
      EXPECT_TRUE(run.status.ok());
      // Only the prefix is stable, because a change set without a usable number prints as CS-null.
      // The leading space stands after the first word, as in "approve CS-" and "merged CS-".
      EXPECT_NE(run.out.find(" CS-"), std::string::npos);
    }
  }
}

// A transport that only knows its server URL.
class ServerOnly final : public HttpTransport {
 public:
  explicit ServerOnly(std::optional<std::string> url) : url_(std::move(url)) {}
  // No value means that the transport has no server address to build links from.
  std::optional<std::string> transport_base_url() const override { return url_; }
  // Building a link takes only the base URL, so a request made through this transport gets an
  // error and no reply.
  Result<ApiResponse> send(ApiRequest) const override { return Error("no requests here"); }

 private:
  // Kept exactly as given, trailing slashes included, so that removing them is left to
  // change_set_link.
  std::optional<std::string> url_;
};

// The findings come first and the verdict last. The verdict follows the flag alone: the second
// call passes with a null document, which has neither a number nor a validation.
TEST(FormatChangeSetValidation, FindingsThenVerdict) {
  EXPECT_EQ(format_change_set_validation(Json::parse(R"({"number": 12})"), false), "CS-12: validation failed\n");
  EXPECT_EQ(format_change_set_validation(Json(), true), "CS-null: validation passed\n");
  // The element 5 is second in the array and is therefore named "unreadable diagnostic 2". A
  // finding with a path but no file puts the path straight after the level, with no file and line
  // before it.
  EXPECT_EQ(format_change_set_validation(Json::parse(R"({"number": 3, "validation": {"diagnostics": [
                  {"level": "syntax", "severity": "error", "code": "toml.parse", "message": "bad",
                   "path": "a.b"}, 5]}})"),
                                         true),
            "error [syntax] a.b: bad (toml.parse)\n"
            "unreadable diagnostic 2: invalid type: integer `5`, expected struct Diagnostic\n"
            "CS-3: validation passed\n");
}

TEST(ChangeSetLink, ServerWithoutTrailingSlashes) {
  EXPECT_EQ(change_set_link(ServerOnly("https://h.example//"), Json(12)), "https://h.example/change-sets/12");
  EXPECT_EQ(change_set_link(ServerOnly(std::nullopt), Json(12)), "/change-sets/12");
  EXPECT_EQ(change_set_link(ServerOnly("https://h.example"), Json()), "https://h.example/change-sets/null");
}

// The detail block that is always printed; sections are appended after it. Values start in column
// 15, one space after "external ref:", the longest label.
const char* const kNineLines =
    "change set:   CS-12 Tune intervals\n"
    "state:        open\n"
    "external ref: -\n"
    "author:       alice\n"
    "base:         r41\n"
    "files:        2\n"
    "validated:    yes\n"
    "approved:     no\n"
    "link:         https://h.example/change-sets/12\n";

// Expected both for an object without usable members and for a document that is no object. The
// space after CS-null stays because the empty title still follows it. The link is complete because
// the caller passes it in.
const char* const kNothingKnownChangeSet =
    "change set:   CS-null \n"
    "state:        -\n"
    "external ref: -\n"
    "author:       -\n"
    "base:         rnull\n"
    "files:        -\n"
    "validated:    -\n"
    "approved:     -\n"
    "link:         https://h.example/change-sets/12\n";

// The impact section is the impact text itself, grouped by the first group's
// keys, every line of it indented under its heading, the empty one too.
TEST(FormatChangeSet, Golden) {
  // The first two documents are JSON text parsed in the loop below. The expected text is a
  // std::string because the last row builds it by concatenation.
  struct Case {
    const char* name;
    const char* change_set;
    const char* reviews;
    std::string text;
  };
  const Case cases[] = {
      {"nothing beyond the detail block",
       R"({"number": 12, "title": "Tune intervals", "state": "open", "author": "alice",
           "base_revision": 41, "files_changed": 2, "validated": true, "approved": false,
           "validation": {"diagnostics": []}, "impact": null, "requirements": []})",
       R"({"items": []})", kNineLines},
      {"missing members", R"({"title": 5})", "null", kNothingKnownChangeSet},
      {"not an object", R"(["x"])", R"("x")", kNothingKnownChangeSet},
      {"every section",
       R"({"number": 12, "title": "Tune intervals", "state": "open", "author": "alice",
           "base_revision": 41, "files_changed": 2, "validated": true, "approved": false,
           "validation": {"diagnostics": [
             {"level": "schema", "severity": "error", "code": "schema.type",
              "message": "expected a table", "file": "layers/a.toml", "line": 3},
             {"level": "schema"},
             {"level": "spec", "severity": "warning", "code": "w.x", "message": "odd"}]},
           "impact": {"agents_changed": 3, "distinct_artifacts": 2,
                      "groups": [{"key": {"owner": "ops", "stage": "canary"}, "count": 1},
                                 {"key": {"owner": "web"}, "count": 2}]},
           "requirements": [
             {"satisfied": true, "rule": "four-eyes", "team": "ops", "pattern": "p",
              "reason": "", "satisfied_by": ["ann", 7, "bob"]},
             {"satisfied": "yes", "rule": "owner", "reason": "needs an owner",
              "satisfied_by": []},
             {"satisfied": false, "team": 3, "pattern": "layers/*", "reason": "r"},
             "odd"]})",
       R"({"items": [{"reviewer": "alice", "decision": "approve", "current": true,
                      "acting_teams": ["ops", "sre"],
                      "created_at": "2024-05-01T12:34:56.789+02:00", "comment": "lgtm"}]})",
       std::string(kNineLines) + "\n"
                                 "validation:\n"
                                 "  error [schema] layers/a.toml:3: expected a table (schema.type)\n"
                                 "  warning [spec] odd (w.x)\n"
                                 "  unreadable diagnostic 2: missing field `severity`; it reads: [schema]\n"
                                 "\n"
                                 "impact:\n"
                                 "  agents changed:     3\n"
                                 "  distinct artifacts: 2\n"
                                 "  \n"
                                 "  OWNER  STAGE   AGENTS\n"
                                 "  ops    canary  1\n"
                                 "  web    -       2\n"
                                 "\n"
                                 "requirements:\n"
                                 "  [x] four-eyes (ops):  — approved by ann, bob\n"
                                 "  [ ] owner: needs an owner\n"
                                 "  [ ]  (layers/*): r\n"
                                 "  [ ] : \n"
                                 "\n"
                                 "reviews:\n"
                                 "  REVIEWER  DECISION  CURRENT  AS       AT                    COMMENT\n"
                                 "  alice     approve   yes      ops,sre  2024-05-01T12:34:56Z  lgtm\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(format_change_set(Json::parse(c.change_set), Json::parse(c.reviews), "https://h.example/change-sets/12"),
              c.text)
        << c.name;
  }
}

}  // namespace
}  // namespace wick
