// `changeset` end to end against a working copy on disk: the real binary
// and the scripted server.
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "api/api_client.h"
#include "api/request_head.h"
#include "api/testing/run_wickctl.h"
#include "api/testing/scenario.h"
#include "api/testing/test_pki.h"
#include "core/json.h"
#include "core/json_text.h"

namespace wick {
namespace {

// Binary mode keeps line endings as they are on disk, which the byte-for-byte comparisons need. A
// file that cannot be opened reads as an empty string, so a missing base.json shows up as a
// mismatch against the expected text rather than as a crash.
std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// base.json after the run, byte for byte.
std::function<void(const std::filesystem::path&)> base_json_is(std::string want) {
  // The expected text is captured by value because the returned function is called after this one
  // has returned. EXPECT rather than ASSERT lets a mismatch be reported while the remaining checks
  // still run.
  return [want](const std::filesystem::path& dir) { EXPECT_EQ(read_file(dir / ".glimmerwick/base.json"), want); };
}

// Serves both as the starting base.json and as the expected one in runs that must not record
// anything, so indentation and the final newline have to match what the client writes.
const char* const kUnrecorded = "{\n  \"revision\": 4\n}\n";
// Also the expected result where a run ends with cs-1, number 12 and state draft, whether the
// client rewrote the file or left it alone. The order id, number, state is part of the comparison.
const char* const kRecordedDraft =
    "{\n  \"revision\": 4,\n  \"change_set\": {\n    \"id\": \"cs-1\",\n    \"number\": 12,\n    \"state\": "
    "\"draft\"\n  }\n}\n";

// A working copy at r4 with layers/a.toml changed and layers/b.toml as in
// the base.
std::vector<ScenarioFile> working_copy(const std::string& base_json, const std::string& a = "y\n") {
  // The files under .glimmerwick/base are the base's contents and those under layers the edited
  // ones, so a change is a difference between the two. With the default `a`, layers/a.toml goes
  // from "x\n" to "y\n" and is the one change; passing "x\n" gives a working copy without changes,
  // and "\xff\n" one whose file is not valid UTF-8.
  return {{".glimmerwick/base.json", base_json},
          {".glimmerwick/base/layers/a.toml", "x\n"},
          {".glimmerwick/base/layers/b.toml", "b\n"},
          {"layers/a.toml", a},
          {"layers/b.toml", "b\n"}};
}

// Body and reply are both explicit, since the tests check what the client sends as well as how it
// takes the answer.
Exchange post(std::string target, std::string body, ScriptedReply reply) {
  return {.method = "POST", .target = std::move(target), .json_body = std::move(body), .reply = std::move(reply)};
}

// The request that creates the change set of `working_copy`'s one change
// with the title "t".
Exchange create_change_set(ScriptedReply reply) {
  // The body follows from the working copy: base_revision 4 comes from base.json, and
  // layers/b.toml is absent because it equals its base copy. external_ref is null as the runs that
  // create a change set pass no --ref. A scenario that changes the files, the title or the ref
  // needs a different body.
  return post(
      "/api/v1/change-sets",
      R"({"base_revision":4,"changes":[{"content":"y\n","path":"layers/a.toml"}],"external_ref":null,"title":"t"})",
      std::move(reply));
}

// The method stays at the default of Exchange and the status is fixed at 200, so a scenario that
// needs an error status has to build its Exchange itself.
Exchange get_exchange(std::string target, std::string body) {
  return {.target = std::move(target), .reply = json_reply(200, body)};
}

// Submit takes one of two paths. Without a recorded change set it creates one; with one it reads
// it first, replaces it if merged, and otherwise updates it: rebase when base_revision is not 4,
// list the files, patch them, patch the title if it differs, read it again. Both paths then start
// the validation, and unless --no-wait is given, go on to submit with the digest read after the
// validation. The change set is recorded before the validation, so a failure there leaves it in
// base.json for the next run.
TEST(ChangeSetSubmitScenarios, CreateUpdateAndRefusals) {
  // In the first update row the server lists a.toml, b.toml and gone.toml over two pages, the
  // cursor "c 1" being sent as c%201. The patch carries "y\n" for a.toml, "b\n" for b.toml to undo
  // what the change set held, and null for gone.toml, which the working copy lacks. Replies are
  // read leniently: a number of 12.5 or 9223372036854775808 is recorded as 0, a missing state is
  // left out of base.json, and a missing id keeps cs-1 on an update. Exit status 3 means the
  // validation did not pass, 1 an error.
  run_scenarios({
      {.name = "create, validate and submit; base.json records the submitted state",
       .args = {"changeset", "submit", "-m", "t"},
       .files = working_copy(kUnrecorded),
       .exchanges =
           {create_change_set(json_reply(201, R"({"id":"cs-1","number":12,"state":"draft","files_changed":1})")),
            post("/api/v1/change-sets/cs-1/validate", "{}", json_reply(202, R"({"id":"op1","state":"succeeded"})")),
            get_exchange("/api/v1/change-sets/cs-1",
                         R"({"number":12,"validation":{"ok":true},"validated":true,"digest":"d1"})"),
            post("/api/v1/change-sets/cs-1/submit", R"({"digest":"d1"})",
                 json_reply(200, R"({"number":12,"state":"in_review","approved":true})"))},
       .out = "CS-12 in_review, approved\n{server}/change-sets/12\n",
       .err = "CS-12: 1 file(s)\n",
       .check_dir =
           base_json_is("{\n  \"revision\": 4,\n  \"change_set\": {\n    \"id\": \"cs-1\",\n    \"number\": 12,\n"
                        "    \"state\": \"in_review\"\n  }\n}\n")},
      {.name = "update: rebase, every listed page, files put back, changed title only, --no-wait",
       .args = {"--no-wait", "changeset", "submit", "-m", "t"},
       .files = working_copy(kRecordedDraft),
       .exchanges =
           {get_exchange(
                "/api/v1/change-sets/cs-1",
                R"({"id":"cs-1","number":12,"state":"draft","base_revision":3,"title":"old","external_ref":"T-1"})"),
            post("/api/v1/change-sets/cs-1/rebase", R"({"onto":4})", json_reply(202, R"({"id":"op0"})")),
            get_exchange("/api/v1/change-sets/cs-1/files?include_content=false",
                         R"({"items":[{"path":"layers/a.toml"},{"path":"layers/b.toml"}],"next_cursor":"c 1"})"),
            get_exchange("/api/v1/change-sets/cs-1/files?include_content=false&cursor=c%201",
                         R"({"items":[{"path":"layers/gone.toml"}]})"),
            {.method = "PATCH",
             .target = "/api/v1/change-sets/cs-1/files",
             .json_body =
                 R"({"changes":[{"content":"y\n","path":"layers/a.toml"},{"content":"b\n","path":"layers/b.toml"},{"content":null,"path":"layers/gone.toml"}]})"},
            {.method = "PATCH", .target = "/api/v1/change-sets/cs-1", .json_body = R"({"title":"t"})"},
            get_exchange("/api/v1/change-sets/cs-1", R"({"id":"cs-1","number":12,"state":"draft","files_changed":1})"),
            post("/api/v1/change-sets/cs-1/validate", "{}", json_reply(202, R"({"id":"op1","state":"queued"})"))},
       .out = "CS-12: validating, operation op1; submit again to submit\n{server}/change-sets/12\n",
       .err = "CS-12: 1 file(s)\n",
       .check_dir = base_json_is(kRecordedDraft)},
      {.name = "update without an id in the reply keeps the recorded one; same base, no rebase",
       .args = {"--no-wait", "changeset", "submit", "-m", "t", "--ref", "T-1"},
       .files = working_copy(kRecordedDraft),
       .exchanges = {get_exchange("/api/v1/change-sets/cs-1",
                                  R"({"number":12,"state":7,"base_revision":4,"title":"t","external_ref":"T-1"})"),
                     get_exchange("/api/v1/change-sets/cs-1/files?include_content=false", R"({"items":[]})"),
                     {.method = "PATCH",
                      .target = "/api/v1/change-sets/cs-1/files",
                      .json_body = R"({"changes":[{"content":"y\n","path":"layers/a.toml"}]})"},
                     get_exchange("/api/v1/change-sets/cs-1", R"({"number":12,"files_changed":"1"})"),
                     post("/api/v1/change-sets/cs-1/validate", "{}", json_reply(202, R"({"id":"op1"})"))},
       .out = "CS-12: validating, operation op1; submit again to submit\n{server}/change-sets/12\n",
       .err = "CS-12: \"1\" file(s)\n",
       .check_dir = base_json_is(
           "{\n  \"revision\": 4,\n  \"change_set\": {\n    \"id\": \"cs-1\",\n    \"number\": 12\n  }\n}\n")},
      {.name = "a merged change set is replaced; validation not passed exits 3",
       .args = {"changeset", "submit", "-m", "t"},
       .files = working_copy(kRecordedDraft),
       .exchanges =
           {get_exchange("/api/v1/change-sets/cs-1", R"({"id":"cs-1","state":"merged"})"),
            create_change_set(json_reply(201, R"({"id":"cs-2","number":13,"state":"draft"})")),
            post("/api/v1/change-sets/cs-2/validate", "{}", json_reply(202, R"({"id":"op1","state":"succeeded"})")),
            get_exchange("/api/v1/change-sets/cs-2", R"({"number":13,"validation":{"ok":true},"validated":false})")},
       .out = "CS-13: validation failed\n",
       .err = "CS-13: null file(s)\n",
       .status = 3,
       .check_dir =
           base_json_is("{\n  \"revision\": 4,\n  \"change_set\": {\n    \"id\": \"cs-2\",\n    \"number\": 13,\n"
                        "    \"state\": \"draft\"\n  }\n}\n")},
      {.name = "nothing to submit sends nothing",
       .args = {"changeset", "submit", "-m", "t"},
       .files = working_copy(kUnrecorded, "x\n"),
       .err = "error: nothing to submit: the working copy has no changes\n",
       .status = 1,
       .check_dir = base_json_is(kUnrecorded)},
      {.name = "no changes against the base after the update; the change set stays recorded",
       .args = {"changeset", "submit", "-m", "t"},
       .files = working_copy(kUnrecorded),
       .exchanges = {create_change_set(json_reply(201, R"({"id":"cs-1","number":12.5,"files_changed":0})"))},
       .err = "CS-0: 0 file(s)\nerror: nothing to submit: CS-0 has no changes against r4\n",
       .status = 1,
       .check_dir = base_json_is(
           "{\n  \"revision\": 4,\n  \"change_set\": {\n    \"id\": \"cs-1\",\n    \"number\": 0\n  }\n}\n")},
      {.name = "a created change set without an id fails before base.json is touched",
       .args = {"changeset", "submit", "-m", "t"},
       .files = working_copy(kUnrecorded),
       .exchanges = {create_change_set(json_reply(201, R"([1])"))},
       .err = "error: the reply to POST /api/v1/change-sets has no id\nThe server created the change set all the same, "
              "but this working copy cannot record it, so the next `wickctl changeset submit` creates another. Find "
              "it with `wickctl changeset list --mine` and close it with `wickctl changeset close NUMBER`.\n",
       .status = 1,
       .check_dir = base_json_is(kUnrecorded)},
      {.name = "a number above the signed 64-bit range is recorded as 0, linked as sent",
       .args = {"--no-wait", "changeset", "submit", "-m", "t"},
       .files = working_copy(kUnrecorded),
       .exchanges = {create_change_set(
                         json_reply(201, R"({"id":"cs-1","number":9223372036854775808,"files_changed":1})")),
                     post("/api/v1/change-sets/cs-1/validate", "{}", json_reply(202, R"({"id":"op1"})"))},
       .out = "CS-0: validating, operation op1; submit again to submit\n{server}/change-sets/9223372036854775808\n",
       .err = "CS-0: 1 file(s)\n",
       .check_dir = base_json_is(
           "{\n  \"revision\": 4,\n  \"change_set\": {\n    \"id\": \"cs-1\",\n    \"number\": 0\n  }\n}\n")},
      {.name = "a validation reply without an operation id fails; the change set stays recorded whole",
       .args = {"changeset", "submit", "-m", "t"},
       .files = working_copy(kUnrecorded),
       .exchanges = {create_change_set(
                         json_reply(201, R"({"id":"cs-1","number":12,"state":"draft","files_changed":1})")),
                     post("/api/v1/change-sets/cs-1/validate", "{}", json_reply(202, R"({"state":"queued"})"))},
       .err = "CS-12: 1 file(s)\nerror: no operation id in {\"state\":\"queued\"}\n",
       .status = 1,
       .check_dir =
           base_json_is("{\n  \"revision\": 4,\n  \"change_set\": {\n    \"id\": \"cs-1\",\n    \"number\": 12,\n"
                        "    \"state\": \"draft\"\n  }\n}\n")},
      {.name = "a recorded change set that cannot be read is neither updated nor replaced, base.json untouched",
       .args = {"--no-wait", "changeset", "submit", "-m", "t"},
       .files = working_copy(kRecordedDraft),
       .exchanges = {get_exchange("/api/v1/change-sets/cs-1", R"("draft")")},
       .err = "error: the reply to GET /api/v1/change-sets/cs-1 is not a JSON object\n",
       .status = 1,
       .check_dir = base_json_is(kRecordedDraft)},
      {.name = "the rebase's reply is not read; an updated change set that cannot be read is not recorded",
       .args = {"--no-wait", "changeset", "submit", "-m", "t"},
       .files = working_copy(kRecordedDraft),
       .exchanges = {get_exchange("/api/v1/change-sets/cs-1", R"({"id":"cs-1","state":"draft","title":"t"})"),
                     post("/api/v1/change-sets/cs-1/rebase", R"({"onto":4})", json_reply(202, "null")),
                     get_exchange("/api/v1/change-sets/cs-1/files?include_content=false", "{}"),
                     {.method = "PATCH",
                      .target = "/api/v1/change-sets/cs-1/files",
                      .json_body = R"({"changes":[{"content":"y\n","path":"layers/a.toml"}]})"},
                     get_exchange("/api/v1/change-sets/cs-1", "[12]")},
       .err = "error: the reply to GET /api/v1/change-sets/cs-1 is not a JSON object\n",
       .status = 1,
       .check_dir = base_json_is(kRecordedDraft)},
      {.name = "a repeated file cursor is an error, base.json untouched",
       .args = {"changeset", "submit", "-m", "t"},
       .files = working_copy(kRecordedDraft),
       .exchanges =
           {get_exchange("/api/v1/change-sets/cs-1", R"({"id":"cs-1","state":"draft","base_revision":4,"title":"t"})"),
            get_exchange("/api/v1/change-sets/cs-1/files?include_content=false", R"({"items":[],"next_cursor":"c"})"),
            get_exchange("/api/v1/change-sets/cs-1/files?include_content=false&cursor=c",
                         R"({"items":[],"next_cursor":"c"})")},
       .err = "error: listing /api/v1/change-sets/cs-1/files?include_content=false: the server repeated the page "
              "cursor \"c\"\n",
       .status = 1,
       .check_dir = base_json_is(kRecordedDraft)},
      {.name = "a file that is not UTF-8 is refused before any request",
       .args = {"changeset", "submit", "-m", "t"},
       .files = working_copy(kRecordedDraft, "\xff\n"),
       .err = "error: layers/a.toml: file is not UTF-8 text\n",
       .status = 1,
       .check_dir = base_json_is(kRecordedDraft)},
  });
}

// A change-set id that is a path step ("." or "..") is no id, from the
// creation's reply, from the recorded change set's reply or from base.json
// itself: no request names it and base.json never records it. The server
// created the change set all the same: the refusal says which, and how to
// close it, since the next submit creates another; a base.json that
// records such an id says how to go on, since every command stops there.
TEST(ChangeSetSubmitScenarios, NoIdThatIsAPathStep) {
  // The number 12 is valid here, so the refusal these rows expect can only come from the id.
  const std::string kRecordedParent =
      "{\n  \"revision\": 4,\n  \"change_set\": {\n    \"id\": \"..\",\n    \"number\": 12\n  }\n}\n";
  // The text can name CS-12 and give the exact close command because the creation's reply carries
  // a number beside the unusable id.
  const std::string kCreatedAllTheSame =
      "The server created the change set all the same, as CS-12, but this working copy cannot record it, so the next "
      "`wickctl changeset submit` creates another. Close this one with `wickctl changeset close 12`.\n";
  // Collected first and run together at the end, since part of the rows are built in loops over
  // ids and commands.
  std::vector<Scenario> rows;
  // Each literal is converted to a std::string, which the concatenations in the rows below need.
  for (const std::string id : {".", ".."}) {
    // The single exchange is the creation: a validation request naming the id would not be in the
    // script. base.json must stay without a change_set member, or later commands would stop on it.
    rows.push_back(
        {.name = "the creation's reply names " + id,
         .args = {"changeset", "submit", "-m", "t"},
         .files = working_copy(kUnrecorded),
         .exchanges = {create_change_set(json_reply(201, R"({"id":")" + id + R"(","number":12,"files_changed":1})"))},
         .err = "error: the reply to POST /api/v1/change-sets has the id \"" + id + "\", which names no object\n" +
                kCreatedAllTheSame,
         .status = 1,
         .check_dir = base_json_is(kUnrecorded)});
    // Here nothing was created, so the error has no advice about closing a change set. The run
    // ends after the first GET, before the rebase, file and title requests, and the record of cs-1
    // stays as it was.
    rows.push_back(
        {.name = "the recorded change set's reply names " + id,
         .args = {"changeset", "submit", "-m", "t"},
         .files = working_copy(kRecordedDraft),
         .exchanges = {get_exchange("/api/v1/change-sets/cs-1",
                                    R"({"id":")" + id + R"(","number":12,"state":"draft"})")},
         .err = "error: the reply to GET /api/v1/change-sets/cs-1 has the id \"" + id + "\", which names no object\n",
         .status = 1,
         .check_dir = base_json_is(kRecordedDraft)});
  }
  // Without a number the refusal cannot say which change set to close, so it falls back to finding
  // it with `changeset list --mine` and the word NUMBER in the close command.
  rows.push_back(
      {.name = "the creation's reply names \".\" and no number",
       .args = {"changeset", "submit", "-m", "t"},
       .files = working_copy(kUnrecorded),
       .exchanges = {create_change_set(json_reply(201, R"({"id":".","files_changed":1})"))},
       .err = "error: the reply to POST /api/v1/change-sets has the id \".\", which names no object\nThe server "
              "created the change set all the same, but this working copy cannot record it, so the next `wickctl "
              "changeset submit` creates another. Find it with `wickctl changeset list --mine` and close it with "
              "`wickctl changeset close NUMBER`.\n",
       .status = 1,
       .check_dir = base_json_is(kUnrecorded)});
  // Three commands with different purposes show that the refusal comes from reading base.json and
  // not from submit alone. None of the rows has exchanges, since the run ends before a request is
  // made.
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"changeset", "submit", "-m", "t"}, {"status"}, {"changeset", "show"}}) {
    // The name joins the first two arguments where there are two, giving "changeset submit",
    // "status" and "changeset show". The file is left unrepaired: the message tells the user which
    // member to remove, and base.json must still hold ".." afterwards.
    rows.push_back({.name = "base.json records \"..\", " + args.front() + (args.size() > 1 ? " " + args[1] : ""),
                    .args = args,
                    .files = working_copy(kRecordedParent),
                    .err = "error: reading {dir}/.glimmerwick/base.json: invalid value: string \"..\", expected a "
                           "change-set id that names an object\nNo command can name that change set, and every "
                           "command in {dir} stops here. To go on, remove the \"change_set\" member from "
                           "{dir}/.glimmerwick/base.json: the working copy then records no change set, and the next "
                           "`wickctl changeset submit` creates one.\n",
                    .status = 1,
                    .check_dir = base_json_is(kRecordedParent)});
  }
  run_scenarios(rows);
}

// The client against the scripted server in a working copy of its own,
// for tests that run several commands in turn.
struct SubmitRuns {
  // The settings stay in force for every run of this `wickctl`, so the commands of one test share
  // a server, a token and a directory, and what one run leaves on disk is seen by the next.
  SubmitRuns() {
    wickctl.set_env("WICKCTL_SERVER", server.url());
    wickctl.set_env("WICKCTL_TOKEN", kScenarioToken);
    wickctl.set_env("WICKCTL_CA_CERT", test_pki().ca.cert().string());
    wickctl.set_working_directory(dir);
  }

  // Writes `working_copy` with `base_json` (again).
  void write_working_copy(const std::string& base_json) const {
    // Overwrites the five files of the working copy and removes nothing, so a
    // .glimmerwick/submit.json left by an earlier run would survive. Tests check for that file
    // themselves.
    for (const ScenarioFile& file : working_copy(base_json)) {
      // Creates the nested directories, `dir` itself included, on the first call; on later calls
      // they exist already, which create_directories does not treat as an error.
      std::filesystem::create_directories((dir / file.path).parent_path());
      WickctlRunner::write_file(dir / file.path, file.content);
    }
  }

  // Members are initialised in the order of declaration, and `dir` is computed from `wickctl`, so
  // it has to stay below it.
  TestServer server;
  WickctlRunner wickctl;
  const std::filesystem::path dir = wickctl.dir() / "wc";
};

// Every later request about the change set names its id, and base.json
// keeps it for the commands after this one: an id no request can carry
// (the longest that names it, the validation's POST, past what the
// transport sends) is refused before it is recorded, whether the creation
// or the recorded change set's reply gives it. The longest id that fits is
// recorded, and the validation reaches the server whole.
TEST(ChangeSetSubmitScenarios, NoIdTooLongForTheRequestsThatNameIt) {
  SubmitRuns runs;
  TestServer& server = runs.server;
  const WickctlRunner& wickctl = runs.wickctl;
  const std::filesystem::path& dir = runs.dir;
  // With --no-wait a successful run ends once the validation is accepted, so its POST is the last
  // request and the script needs no reply for reading the operation.
  const std::vector<std::string> submit = {"--no-wait", "changeset", "submit", "-m", "t"};
  // The validation's POST with an empty id, as the client sends it.
  ApiRequest validate = json_request(HttpMethod::Post, "/api/v1/change-sets//validate", Json::object());
  // Only the length of the key matters for the size. It has to equal that of the keys the client
  // really sends, or the exact comparison of head_size at the end of the test fails.
  validate.headers.emplace_back("idempotency-key", std::string(36, 'k'));
  // An "a" needs no escaping in a URL, so each character of the id adds one byte to the request
  // head. If the head with an empty id took 400 bytes, the longest id would be 131072 - 400 =
  // 130672 characters.
  const std::size_t longest = kRequestHeadLimit - request_head_size(validate, server.url(), kScenarioToken);
  const std::string fits(longest, 'a');
  const std::string past(longest + 1, 'a');
  // `past` is one character longer than what fits, so the head is 131072 + 1 = 131073 bytes
  // whatever the length of the server's URL. The length of the id does depend on that URL and is
  // put in front of this text by each check.
  const std::string too_long =
      " bytes, too long for the requests that name it: the request head is 131073 bytes, "
      "longer than the 131072 bytes the HTTP library sends whole\n";
  // The created change set is not recorded: the refusal says which it is.
  const std::string created_all_the_same =
      "The server created the change set all the same, as CS-12, but this working copy cannot record it, so the next "
      "`wickctl changeset submit` creates another. Close this one with `wickctl changeset close 12`.\n";
  // Builds the reply through Json so that the long ids are quoted properly. The number 12 is what
  // lets the refusal name CS-12.
  const auto created = [](const std::string& id) {
    return json_reply(201, to_json_compact(Json{{"id", id}, {"number", 12}, {"state", "draft"}, {"files_changed", 1}}));
  };

  // First case: the creation itself answers with an id that is one byte too long.
  runs.write_working_copy(kUnrecorded);
  server.on("POST", "/api/v1/change-sets", created(past));
  const RunResult refused = wickctl.run(submit);
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err, "error: the reply to POST /api/v1/change-sets has an id of " + std::to_string(past.size()) +
                             too_long + created_all_the_same);
  EXPECT_EQ(read_file(dir / ".glimmerwick/base.json"), kUnrecorded);
  // The creation was answered, so nothing about it may be left pending, even though its id was
  // refused.
  EXPECT_FALSE(std::filesystem::exists(dir / ".glimmerwick/submit.json"));
  // The creation alone: the length is checked before the validation is sent, not found out by a
  // failed request.
  EXPECT_EQ(server.requests().size(), 1u);

  // Second case: the short id cs-1 is recorded, and the reply to reading it gives the long one.
  // Only the reply's id is at fault, so the GET itself goes through.
  runs.write_working_copy(kRecordedDraft);
  server.on("GET", "/api/v1/change-sets/cs-1",
            json_reply(200, to_json_compact(Json{{"id", past}, {"number", 12}, {"state", "draft"}})));
  const RunResult refused_open = wickctl.run(submit);
  EXPECT_EQ(refused_open.status, 1);
  // No advice about closing follows here, since this run created nothing.
  EXPECT_EQ(refused_open.err,
            "error: the reply to GET /api/v1/change-sets/cs-1 has an id of " + std::to_string(past.size()) + too_long);
  EXPECT_EQ(read_file(dir / ".glimmerwick/base.json"), kRecordedDraft);
  // The count runs over the whole test: the refused creation and this one GET. No rebase, listing
  // or patch was sent.
  EXPECT_EQ(server.requests().size(), 2u);

  // Third case: back to an unrecorded working copy, so that submit creates again, now with an id
  // of exactly the longest length.
  runs.write_working_copy(kUnrecorded);
  server.on("POST", "/api/v1/change-sets", created(fits));
  server.on("POST", "/api/v1/change-sets/" + fits + "/validate", json_reply(202, R"({"id":"op1"})"));
  const RunResult recorded = wickctl.run(submit);
  EXPECT_EQ(recorded.status, 0) << recorded.err;
  // Finding the whole id in the file shows that it was recorded without being cut short.
  EXPECT_NE(read_file(dir / ".glimmerwick/base.json").find(fits), std::string::npos);
  const std::vector<RecordedRequest> requests = server.requests();
  // Two requests from the refused runs, then this run's creation and validation. ASSERT stops the
  // test here on a mismatch, because the checks below read the last element.
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(requests.back().target, "/api/v1/change-sets/" + fits + "/validate");
  // The head fills the limit to the byte, which confirms the size computed above and shows that
  // one more character would not have fitted.
  EXPECT_EQ(requests.back().head_size, kRequestHeadLimit);
}

// A run killed after sending the creation, or whose connection was lost,
// does not know whether the server created the change set: the next run
// sends the same idempotency key, so the server gives that one back rather
// than making a second.
TEST(ChangeSetSubmitScenarios, AnUnansweredCreationIsSentAgainWithItsKey) {
  SubmitRuns runs;
  TestServer& server = runs.server;
  const WickctlRunner& wickctl = runs.wickctl;
  const std::filesystem::path& dir = runs.dir;
  runs.write_working_copy(kUnrecorded);
  // Goes through all requests received so far, in order, so the keys of earlier runs stay at the
  // front and later checks can use fixed positions. A creation without the header yields an empty
  // string instead of being skipped.
  const auto creation_keys = [&server] {
    std::vector<std::string> keys;
    for (const RecordedRequest& r : server.requests()) {
      if (r.method == "POST" && r.target == "/api/v1/change-sets")
        keys.push_back(r.header("idempotency-key").value_or(""));
    }
    return keys;
  };
  const std::vector<std::string> submit = {"--no-wait", "changeset", "submit", "-m", "t"};

  // The server takes the request but gives no reply, so the client cannot tell whether a change
  // set exists.
  server.on("POST", "/api/v1/change-sets", dropped_connection());
  const RunResult lost = wickctl.run(submit);
  EXPECT_EQ(lost.status, 1) << lost.err;
  const std::vector<std::string> first = creation_keys();
  // The client tries the creation three times within the one run before it gives up.
  ASSERT_EQ(first.size(), 3u);
  // A set drops duplicates, so a size of 1 means that all three attempts carried the same key.
  EXPECT_EQ(std::set<std::string>(first.begin(), first.end()).size(), 1u);

  // Answered: the change set may be the one the lost request made, with
  // files of then, so it is brought in line like an open one.
  server.on("POST", "/api/v1/change-sets",
            json_reply(201, R"({"id":"cs-1","number":12,"state":"draft","base_revision":4,"title":"t"})"));
  // The listing holds layers/b.toml, which the working copy has unchanged. That makes the patch
  // put the base's content back, as in an ordinary update. The created reply has base revision 4
  // and title "t", so neither a rebase nor a title patch is needed.
  server.on("GET", "/api/v1/change-sets/cs-1/files?include_content=false",
            json_reply(200, R"({"items":[{"path":"layers/a.toml"},{"path":"layers/b.toml"}]})"));
  server.on("PATCH", "/api/v1/change-sets/cs-1/files", json_reply(200, "{}"));
  server.on("GET", "/api/v1/change-sets/cs-1",
            json_reply(200, R"({"id":"cs-1","number":12,"state":"draft","files_changed":1})"));
  server.on("POST", "/api/v1/change-sets/cs-1/validate", json_reply(202, R"({"id":"op1"})"));
  // Same command, same directory: what ties this run to the lost one is what that run left on
  // disk.
  const RunResult answered = wickctl.run(submit);
  EXPECT_EQ(answered.status, 0) << answered.err;
  EXPECT_EQ(answered.out,
            "CS-12: validating, operation op1; submit again to submit\n" + server.url() + "/change-sets/12\n");
  // Three attempts from the lost run and one from this run, all with the first key.
  EXPECT_EQ(creation_keys(), std::vector<std::string>(4, first.front()));
  // Once the creation is answered and recorded, the pending key has to go; otherwise a later,
  // unrelated creation would be sent with it and get this change set back.
  EXPECT_FALSE(std::filesystem::exists(dir / ".glimmerwick/submit.json"));
  EXPECT_EQ(read_file(dir / ".glimmerwick/base.json"), kRecordedDraft);
  const std::vector<RecordedRequest> requests = server.requests();
  // The run ends with the file patch, the second read of the change set and the validation, which
  // puts the patch third from the end. A request added after the patch shifts this index.
  const RecordedRequest& patch = requests[requests.size() - 3];
  EXPECT_EQ(patch.method + " " + compact_json_body(patch.body),
            R"(PATCH {"changes":[{"content":"y\n","path":"layers/a.toml"},{"content":"b\n","path":"layers/b.toml"}]})");

  // A refusal is an answer too: the next creation gets a key of its own.
  WickctlRunner::write_file(dir / ".glimmerwick/base.json", kUnrecorded);
  // base.json has just been reset to one without a change set, so submit creates again instead of
  // updating cs-1. The new reply takes the place of the 201 for the same route.
  server.on("POST", "/api/v1/change-sets", json_reply(422, R"({"title":"invalid"})"));
  EXPECT_EQ(wickctl.run(submit).status, 3);
  // The refusal settles the creation, so its key is dropped just as after a success.
  EXPECT_FALSE(std::filesystem::exists(dir / ".glimmerwick/submit.json"));
  // Run again without touching the directory, so that a key kept from the refused run would show
  // up here.
  EXPECT_EQ(wickctl.run(submit).status, 3);
  const std::vector<std::string> keys = creation_keys();
  // Four creations with the first key plus one for each refused run; a 422 is not retried. The
  // indexes below depend on this count.
  ASSERT_EQ(keys.size(), 6u);
  // keys[4] belongs to the first refused run and must differ from the settled key, and keys[5] to
  // the second, which must not reuse the refused one.
  EXPECT_NE(keys[4], first.front());
  EXPECT_NE(keys[5], keys[4]);
}

// The commands other than submit take the change set from the command line or, failing that, from
// base.json. Having neither is a usage error with exit status 2, unlike the status 1 of a run that
// fails on its data.
TEST(ChangeSetScenarios, TheRecordedChangeSet) {
  // Show asks for the recorded number, 12, and not the id cs-1, while a CS-12 from the command
  // line goes into the path as typed. In the review row the single word "approve" is taken as the
  // change set, which is why the error names only DECISION as missing. Submit works on the working
  // copy's own change set, so it has no place for a positional 12.
  run_scenarios({
      {.name = "show without CS takes the recorded number",
       .args = {"--output", "json", "changeset", "show"},
       .files = working_copy(kRecordedDraft),
       .exchanges = {get_exchange("/api/v1/change-sets/12", R"({"number":12})"),
                     get_exchange("/api/v1/change-sets/12/reviews", "{}")},
       .out = "{\n  \"change_set\": {\n    \"number\": 12\n  },\n  \"reviews\": {}\n}\n"},
      {.name = "no working copy is a usage error before any request",
       .args = {"changeset", "close"},
       .err = "error: no change set given and the working copy has none\n",
       .status = 2},
      {.name = "a working copy without a record is a usage error too",
       .args = {"changeset", "validate"},
       .files = working_copy(kUnrecorded),
       .err = "error: no change set given and the working copy has none\n",
       .status = 2},
      {.name = "validate --no-wait prints the operation id alone",
       .args = {"--no-wait", "changeset", "validate", "CS-12"},
       .exchanges = {post("/api/v1/change-sets/CS-12/validate", "{}", json_reply(202, R"({"id":"op9"})"))},
       .out = "op9\n"},
      {.name = "review requires its change set",
       .args = {"changeset", "review", "approve"},
       .err = "error: the following required arguments were not provided:\n  <DECISION>\n\n"
              "Usage: wickctl changeset review [OPTIONS] <CS> <DECISION>\n\nFor more information, try '--help'.\n",
       .status = 2},
      {.name = "submit takes no change set",
       .args = {"changeset", "submit", "-m", "t", "12"},
       .err =
           "error: unexpected argument '12' found\n\nUsage: wickctl changeset submit [OPTIONS] --message <MESSAGE>\n\n"
           "For more information, try '--help'.\n",
       .status = 2},
  });
}

}  // namespace
}  // namespace wick
