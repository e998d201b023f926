// `agent enroll` through the real binary against the scripted listener:
// the request, what is printed, and the files each kind writes into a
// temporary root.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "api/request_head.h"
#include "api/testing/hostile_values.h"
#include "api/testing/run_wickctl.h"
#include "api/testing/scenario.h"
#include "api/testing/test_pki.h"
#include "api/testing/test_server.h"
#include "commands/agent/enroll/reply_values.h"
#include "commands/agent/enroll/reuse_token.h"
#include "core/json.h"
#include "core/json_text.h"
#include "grammar/value_enums.h"

namespace wick {
namespace {

namespace fs = std::filesystem;

// The same token is passed on the command line and expected in the bearer header, so both sides of
// a scenario have to use this constant.
constexpr const char* kToken = "wke_enroll";

// The caller's words start with the kind of agent, so they follow "agent enroll" directly, and the
// common options come last. "{server}" is left in place for run_scenarios to fill in, as the
// listener's address is not known here. Rows that need --output in front of the subcommand,
// another host name or another agent URL spell out their arguments instead.
std::vector<std::string> enroll(std::vector<std::string> more) {
  std::vector<std::string> args = {"agent", "enroll"};
  args.insert(args.end(), more.begin(), more.end());
  args.insert(args.end(), {"--token", kToken, "--agent-url", "{server}", "--hostname", "web"});
  return args;
}

// The request one enrollment must make, with the reply it gets. The body is compared as JSON text,
// so callers give its members in the order the program writes them. A header paired with nullopt
// must be absent: an enrollment carries no idempotency key.
Exchange enrollment(std::string kind, std::string body, ScriptedReply reply) {
  return {.method = "POST",
          .target = "/agent/v1/" + kind + "/enroll",
          .json_body = std::move(body),
          .headers = {{"content-type", "application/json"},
                      {"authorization", std::string("Bearer ") + kToken},
                      {"accept", "application/json"},
                      {"idempotency-key", std::nullopt}},
          .reply = std::move(reply)};
}

// The binary mode keeps CR LF and other bytes as they are on disk. A file that cannot be opened
// gives "" rather than an error, so an expectation of empty text would not tell a missing file
// from an empty one; rows that care about absence ask fs::exists.
std::string file_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// One file an installer must have left, with its path relative to the root. The mode covers the
// permission bits alone. With service_group false the group is not looked at, which suits files
// the installer gives to no group.
struct Expected {
  std::string path;
  std::string content;
  mode_t mode;
  bool service_group;
};

// Exactly these regular files below `dir`/root, with their content, mode and
// group, and nothing else (no temporary file left behind).
void expect_root(const fs::path& dir, const std::vector<Expected>& files, const std::vector<std::string>& also) {
  // Directories are passed over, so an empty one left behind does not fail the comparison. Names
  // are stored relative to the root, in the form the expectations use.
  std::vector<std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(dir / "root")) {
    if (entry.is_regular_file()) found.push_back(fs::relative(entry.path(), dir / "root").string());
  }
  // The names in `also` must exist but their content and mode are not compared; callers list there
  // the input files that are no output of the installer. Both lists are sorted, since a directory
  // walk has no fixed order.
  std::vector<std::string> wanted = also;
  for (const Expected& f : files) wanted.push_back(f.path);
  std::sort(found.begin(), found.end());
  std::sort(wanted.begin(), wanted.end());
  EXPECT_EQ(found, wanted);
  for (const Expected& f : files) {
    const fs::path path = dir / "root" / f.path;
    EXPECT_EQ(file_text(path), f.content) << f.path;
    struct stat st {};
    // The assertion leaves this helper alone, not the calling test; without it the mode and group
    // below would be read from a zeroed struct.
    ASSERT_EQ(::stat(path.c_str(), &st), 0) << f.path;
    // The mask drops the file type bits and keeps the permissions together with the setuid, setgid
    // and sticky bits, so an unexpected special bit fails too.
    EXPECT_EQ(st.st_mode & 07777, f.mode) << f.path;
    if (f.service_group) {
      // The expected group is the test's own, because etc_group() gives the service that gid.
      EXPECT_EQ(st.st_gid, ::getgid()) << f.path;
    }
  }
}

// The test PKI's client certificate and key: the listener connection loads
// them, so they must be real.
std::string client_cert_pem() { return file_text(test_pki().client.cert); }
std::string client_key_pem() { return file_text(test_pki().client.key); }

// A file that is missing has mode 0 here, which differs from the 0640 the callers expect, so the
// comparison fails without a separate check.
mode_t mode_of(const fs::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// A bootstrap reduced to the line that carries its token, as the listener
// writes it and `--reuse` reads it back.
const char* const kBoot = "Authorization = \"Bearer wka_b\"";

// The refusal of a reply that came after the listener took the enrollment
// token: what was kept, and what to do next.
std::string refused_reply(const std::string& why, const std::string& kept = "") {
  // With `kept` "{dir}/t.env" the middle reads "nothing was written ({dir}/t.env kept as it was),
  // but"; with an empty one the parentheses vanish. A row names a kept file exactly when its --out
  // file existed beforehand. The host name in the text is fixed to "web", so rows using this
  // helper have to enroll under that name.
  return "error: " + why + "; nothing was written" + (kept.empty() ? "" : " (" + kept + " kept as it was)") +
         ", but the enrollment token may have been used: `wickctl agents` shows whether web registered; to enroll "
         "again, use a new enrollment token\n";
}

// The body sent when neither --cert nor --key is given: both members are present as null rather
// than left out. The members stand in alphabetical order.
const char* const kTelegrafBody = R"({"arch":"x86_64","hostname":"web","os":"linux","tls_cert":null,"tls_key":null})";

// The rows fix the exit status as well as the text: 409, 412 and 422 end with 3, while 503 and an
// unreadable reply end with 1. A 429 is retried after its retry-after time, so that row scripts
// two identical requests, whereas the 503 row scripts one although its reply carries the same
// header. A row without a status expects success.
TEST(EnrollScenario, TelegrafAndGlimmerwickAgent) {
  run_scenarios({
      {.name = "telegraf without --out: the env text on stdout, the enrollment token only",
       .args = enroll({"telegraf"}),
       .exchanges = {enrollment("telegraf", kTelegrafBody, json_reply(200, R"({"token":"t1","instance_id":"i1"})"))},
       .out = "TELEGRAF_CONTROLLER_TOKEN=t1\nGLIMMERWICK_INSTANCE_ID=i1\n"},
      {.name = "JSON mode prints the env text too, not the reply",
       .args = {"--output", "json", "agent", "enroll", "telegraf", "--token", kToken, "--agent-url", "{server}",
                "--hostname", "web"},
       .exchanges = {enrollment("telegraf", kTelegrafBody,
                                json_reply(200, R"({"env":"TELEGRAF_CONTROLLER_TOKEN=t\nA=1\n","token":"t"})"))},
       .out = "TELEGRAF_CONTROLLER_TOKEN=t\nA=1\n"},
      {.name = "relative --out; cert and key sent as absolute paths, \".\" resolved; pending approval",
       .args = enroll({"telegraf", "--out", "sub/../t.env", "--cert",
                       (test_pki().client.cert.parent_path() / "." / test_pki().client.cert.filename()).string(),
                       "--key", test_pki().client.key.string()}),
       .exchanges = {enrollment("telegraf",
                                R"({"arch":"x86_64","hostname":"web","os":"linux","tls_cert":)" +
                                    compact_json_body("\"" + test_pki().client.cert.string() + "\"") +
                                    R"(,"tls_key":)" + compact_json_body("\"" + test_pki().client.key.string() + "\"") +
                                    "}",
                                json_reply(200, R"({"token":"t2","instance_id":"i2","pending_approval":true})"))},
       .out = "enrolled web as i2 (pending approval); wrote {dir}/sub/../t.env\n",
       .check_dir =
           [](const fs::path& dir) {
             // The message shows the path as it was typed, "sub/../t.env", while the file is found
             // at the place that path resolves to.
             EXPECT_EQ(file_text(dir / "t.env"), "TELEGRAF_CONTROLLER_TOKEN=t2\nGLIMMERWICK_INSTANCE_ID=i2\n");
             // The file carries a token, so users outside its owner and group get no access to it.
             EXPECT_EQ(mode_of(dir / "t.env"), 0640u);
           }},
      {.name = "a 409 exits 3 and leaves the earlier --out file alone",
       .args = enroll({"telegraf", "--out", "t.env"}),
       .files = {{"t.env", "OLD"}},
       .exchanges = {enrollment("telegraf", kTelegrafBody,
                                json_reply(409, R"({"title":"Conflict","detail":"used up"})"))},
       .err = "error: 409 used up\n",
       .status = 3,
       .check_dir = [](const fs::path& dir) { EXPECT_EQ(file_text(dir / "t.env"), "OLD"); }},
      {.name = "with --out, JSON mode prints the reply",
       .args = {"--output", "json", "agent", "enroll", "telegraf", "--token", kToken, "--agent-url", "{server}",
                "--hostname", "web", "--out", "t.env"},
       .exchanges = {enrollment("telegraf", kTelegrafBody, json_reply(200, R"({"token":"t1","instance_id":"i1"})"))},
       .out = "{\n  \"instance_id\": \"i1\",\n  \"token\": \"t1\"\n}\n",
       .check_dir =
           [](const fs::path& dir) {
             // The two outputs differ on purpose: standard output holds the reply as JSON, the
             // file holds the environment text made from it.
             EXPECT_EQ(file_text(dir / "t.env"), "TELEGRAF_CONTROLLER_TOKEN=t1\nGLIMMERWICK_INSTANCE_ID=i1\n");
           }},
      {.name = "a 429 is sent again, with the same body and headers",
       .args = enroll({"telegraf"}),
       .exchanges = {enrollment("telegraf", kTelegrafBody, json_reply(429, "{}", {{"retry-after", "0"}})),
                     enrollment("telegraf", kTelegrafBody, json_reply(200, R"({"token":"t1","instance_id":"i1"})"))},
       .out = "TELEGRAF_CONTROLLER_TOKEN=t1\nGLIMMERWICK_INSTANCE_ID=i1\n"},
      {.name = "a 503 is not sent again",
       .args = enroll({"telegraf", "--out", "t.env"}),
       .exchanges = {enrollment("telegraf", kTelegrafBody,
                                json_reply(503, R"({"detail":"busy"})", {{"retry-after", "0"}}))},
       .err = "error: 503 busy\n",
       .status = 1,
       .check_dir = [](const fs::path& dir) { EXPECT_FALSE(fs::exists(dir / "t.env")); }},
      {.name = "a 412 exits 3",
       .args = enroll({"telegraf"}),
       .exchanges = {enrollment("telegraf", kTelegrafBody, json_reply(412, R"({"detail":"stale"})"))},
       .err = "error: 412 stale\n",
       .status = 3},
      {.name = "a 422 exits 3",
       .args = enroll({"telegraf"}),
       .exchanges = {enrollment("telegraf", kTelegrafBody, json_reply(422, R"({"detail":"bad host"})"))},
       .err = "error: 422 bad host\n",
       .status = 3},
      {.name = "a reply that is not JSON is refused without echoing it",
       .args = enroll({"telegraf", "--out", "t.env"}),
       .exchanges = {enrollment("telegraf", kTelegrafBody, {.status = 200, .body = "token=wka_secret"})},
       .err = "error: the enrollment response is not JSON\n",
       .status = 1,
       .check_dir = [](const fs::path& dir) { EXPECT_FALSE(fs::exists(dir / "t.env")); }},
      {.name = "glimmerwick-agent: the agent URL used, the client version sent",
       .args = enroll({"glimmerwick-agent", "--out", "g.env"}),
       .env = {{"WICKCTL_AGENT_URL", "https://ignored.invalid"}},
       .exchanges = {enrollment("glimmerwick-agent",
                                R"({"arch":"x86_64","hostname":"web","os":"linux","version":"1.0.0-rc.6"})",
                                json_reply(200, R"({"token":"t3","instance_id":"i3"})"))},
       .out = "enrolled web as i3; wrote {dir}/g.env\n",
       .check_dir =
           [](const fs::path& dir) {
             // The 23 characters are the length of "GLIMMERWICK_SERVER_URL=". The listener's
             // address after it is known only at run time, so the first line is compared by its
             // beginning and the rest from its line feed on. WICKCTL_AGENT_URL names a host that
             // cannot be reached, so the row succeeds only because the option wins over it.
             EXPECT_EQ(file_text(dir / "g.env").substr(0, 23), "GLIMMERWICK_SERVER_URL=");
             EXPECT_NE(file_text(dir / "g.env").find("\nGLIMMERWICK_AGENT_TOKEN=t3\nGLIMMERWICK_INSTANCE_ID=i3\n"),
                       std::string::npos);
           }},
      {.name = "an empty --hostname is kept",
       .args = {"agent", "enroll", "telegraf", "--token", kToken, "--agent-url", "{server}", "--hostname", ""},
       .exchanges = {enrollment("telegraf",
                                R"({"arch":"x86_64","hostname":"","os":"linux","tls_cert":null,"tls_key":null})",
                                json_reply(200, R"({"token":"t1","instance_id":"i1"})"))},
       .out = "TELEGRAF_CONTROLLER_TOKEN=t1\nGLIMMERWICK_INSTANCE_ID=i1\n"},
  });
}

// A reply that gives the agent no token leaves it nothing to run with:
// refused before anything is written, so that an earlier --out file
// holding a working token stays, and nothing is printed for a script to
// capture.
TEST(EnrollScenario, RepliesWithoutATokenWriteNothing) {
  // The reply is a whole JSON document here, not a fragment to be put between quotes as in some of
  // the later tables.
  struct Case {
    const char* what;
    const char* reply;
  };
  // Missing, empty, null, a number and an empty object are all to end in the same message: a token
  // counts as present only when it is text that is not empty.
  const Case cases[] = {
      {"no token", R"({"instance_id":"i-1"})"},
      {"an empty token", R"({"token":"","instance_id":"i-1"})"},
      {"a null token", R"({"token":null,"instance_id":"i-1"})"},
      {"a token that is no text", R"({"token":7,"instance_id":"i-1"})"},
      {"an empty reply", "{}"},
  };
  const std::string agent_body = R"({"arch":"x86_64","hostname":"web","os":"linux","version":"1.0.0-rc.6"})";
  // The message names the missing member and does not tell the cases apart.
  const std::string why = "the enrollment response has no token";
  std::vector<Scenario> rows;
  for (const Case& c : cases) {
    // Each reply is tried three ways, which makes fifteen scenarios: over an earlier file, on
    // standard output, and for the second kind of agent with no file there.
    rows.push_back({.name = std::string("telegraf, an earlier --out kept: ") + c.what,
                    .args = enroll({"telegraf", "--out", "t.env"}),
                    .files = {{"t.env", "TELEGRAF_CONTROLLER_TOKEN=wat_working\n"}},
                    .exchanges = {enrollment("telegraf", kTelegrafBody, json_reply(200, c.reply))},
                    .err = refused_reply(why, "{dir}/t.env"),
                    .status = 1,
                    .check_dir = [](const fs::path& dir) {
                      // The earlier file must survive byte for byte; had it been opened for
                      // writing before the reply was checked, the working token in it would be
                      // gone.
                      EXPECT_EQ(file_text(dir / "t.env"), "TELEGRAF_CONTROLLER_TOKEN=wat_working\n");
                    }});
    // The row gives no expected output, so anything printed to standard output would fail it. The
    // message has no "kept" part, as no file is involved.
    rows.push_back({.name = std::string("telegraf on stdout: ") + c.what,
                    .args = enroll({"telegraf"}),
                    .exchanges = {enrollment("telegraf", kTelegrafBody, json_reply(200, c.reply))},
                    .err = refused_reply(why),
                    .status = 1});
    // No g.env existed, so the message names no kept file, and the check is that none was created.
    rows.push_back({.name = std::string("glimmerwick-agent: ") + c.what,
                    .args = enroll({"glimmerwick-agent", "--out", "g.env"}),
                    .exchanges = {enrollment("glimmerwick-agent", agent_body, json_reply(200, c.reply))},
                    .err = refused_reply(why),
                    .status = 1,
                    .check_dir = [](const fs::path& dir) { EXPECT_FALSE(fs::exists(dir / "g.env")); }});
  }
  run_scenarios(rows);
}

// An enrollment that waits for an operator's approval may come without an
// instance id: its token works once approved, so it is written, the id
// empty ("as  (pending approval)"). An id that is empty or no text counts
// as absent.
TEST(EnrollScenario, RepliesWithoutAnInstanceIdAreWritten) {
  // The third member is the text that follows the empty id in the printed line; it depends on
  // pending_approval alone.
  struct Case {
    const char* what;
    const char* reply;
    const char* pending;
  };
  // An id of the wrong type is an object in the last case, while the same mistake in a token is
  // refused by the test above: the id is optional, the token is not.
  const Case cases[] = {
      {"awaiting approval without an instance id", R"({"token":"t1","pending_approval":true})", " (pending approval)"},
      {"no instance id", R"({"token":"t1"})", ""},
      {"an empty instance id", R"({"token":"t1","instance_id":""})", ""},
      {"an instance id that is no text", R"({"token":"t1","instance_id":{"id":"i-1"}})", ""},
  };
  const std::string agent_body = R"({"arch":"x86_64","hostname":"web","os":"linux","version":"1.0.0-rc.6"})";
  std::vector<Scenario> rows;
  for (const Case& c : cases) {
    // With no id the words close up around the gap: "enrolled web as ; wrote {dir}/t.env", or with
    // pending approval two blanks in a row, "enrolled web as  (pending approval); wrote
    // {dir}/t.env".
    const std::string enrolled = std::string("enrolled web as ") + c.pending + "; wrote {dir}/";
    rows.push_back({.name = std::string("telegraf, --out replaced: ") + c.what,
                    .args = enroll({"telegraf", "--out", "t.env"}),
                    .files = {{"t.env", "TELEGRAF_CONTROLLER_TOKEN=wat_old\n"}},
                    .exchanges = {enrollment("telegraf", kTelegrafBody, json_reply(200, c.reply))},
                    .out = enrolled + "t.env\n",
                    .check_dir = [](const fs::path& dir) {
                      // The id's line is written even without a value, so the file has the same
                      // two names whatever the reply held, and nothing of the old token remains.
                      EXPECT_EQ(file_text(dir / "t.env"), "TELEGRAF_CONTROLLER_TOKEN=t1\nGLIMMERWICK_INSTANCE_ID=\n");
                    }});
    // On standard output the pending state is not mentioned: what is printed there is the
    // environment text itself, which a script may store as a file.
    rows.push_back({.name = std::string("telegraf on stdout: ") + c.what,
                    .args = enroll({"telegraf"}),
                    .exchanges = {enrollment("telegraf", kTelegrafBody, json_reply(200, c.reply))},
                    .out = "TELEGRAF_CONTROLLER_TOKEN=t1\nGLIMMERWICK_INSTANCE_ID=\n"});
    rows.push_back(
        {.name = std::string("glimmerwick-agent: ") + c.what,
         .args = enroll({"glimmerwick-agent", "--out", "g.env"}),
         .exchanges = {enrollment("glimmerwick-agent", agent_body, json_reply(200, c.reply))},
         .out = enrolled + "g.env\n",
         .check_dir = [](const fs::path& dir) {
           // The line before these holds the listener's address, which changes from run to run, so
           // the end of the file is compared.
           EXPECT_TRUE(file_text(dir / "g.env").ends_with("\nGLIMMERWICK_AGENT_TOKEN=t1\nGLIMMERWICK_INSTANCE_ID=\n"));
         }});
  }
  run_scenarios(rows);
}

// The one-line result stays one line: the server's instance id, which
// only this line shows (Vector's --out file is the bootstrap), escaped.
TEST(EnrollScenario, EnrolledLineEscapesTheInstanceId) {
  // The raw value goes into the reply as a JSON literal, so the program receives the very bytes,
  // and the printed line must show the escaped form that the table gives beside it.
  std::vector<Scenario> rows;
  for (const HostileValue& v : hostile_values()) {
    // The bootstrap needs its Authorization line even here, where the id is the subject: without
    // one the reply would be refused for having no credential, and the line under test would not
    // be printed.
    rows.push_back({.name = v.name,
                    .args = enroll({"vector", "--out", "v.toml"}),
                    .exchanges = {enrollment(
                        "vector", R"({"arch":"x86_64","ca_file":null,"hostname":"web","os":"linux"})",
                        json_reply(200, R"({"bootstrap": "b = 1\nAuthorization = \"Bearer wka_b\"", "instance_id": )" +
                                            json_string_literal(v.raw) + "}"))},
                    .out = "enrolled web as " + v.shown + "; wrote {dir}/v.toml\n",
                    .check_dir = [](const fs::path& dir) {
                      // The bootstrap is written without the instance id, so the hostile value
                      // must leave no trace in the file.
                      EXPECT_EQ(file_text(dir / "v.toml"), "b = 1\nAuthorization = \"Bearer wka_b\"");
                    }});
  }
  run_scenarios(rows);
}

// Both refusals are usage errors with status 2 and script no exchange. The first row cannot use
// enroll(), which would add an --agent-url, and it unsets both environment variables so that a
// value from the surroundings cannot supply one. The second has a file that can be read, since
// --reuse with a missing file simply enrolls.
TEST(EnrollScenario, CommandLineRefusals) {
  run_scenarios({
      {.name = "no agent URL and no server",
       .args = {"agent", "enroll", "telegraf", "--token", kToken, "--hostname", "web"},
       .env = {{"WICKCTL_SERVER", std::nullopt}, {"WICKCTL_AGENT_URL", std::nullopt}},
       .err = "error: no agent URL: give --agent-url or log in\n",
       .status = 2},
      {.name = "--reuse of a readable glimmerwick-agent file",
       .args = enroll({"glimmerwick-agent", "--out", "g.env", "--reuse"}),
       .files = {{"g.env", "GLIMMERWICK_AGENT_TOKEN=x\n"}},
       .err = "error: --reuse supports telegraf, vector and logstash\n",
       .status = 2},
  });
}

// The host files that enrollment reads are read within their bound and
// refused past it before any request, so that no token is used up; a
// `--reuse` file past it counts as unreadable.
TEST(EnrollScenario, HostFilesPastTheirBounds) {
  // One byte past the bound: 4 MiB is 4,194,304 bytes and the text has 4,194,305. A run of '#'
  // reads as a comment, so the size is what is wrong with the file. In the --reuse row the token
  // line before it takes 34 bytes, which gives the expected file size of 4 MiB + 35.
  const std::string past_settings((std::size_t{4} << 20) + 1, '#');
  // The group file has its own, larger bound of 16 MiB. Passing it does not stop the enrollment:
  // the group stays unknown, the files are still written, and a note says that the service may not
  // be able to read them.
  const std::string past_group((std::size_t{16} << 20) + 1, '#');
  // The first four rows script no exchange, so a request sent before the size check would fail
  // them. The two Logstash rows differ in which file is too large; for the environment file to be
  // reached, that row needs a logstash.yml that is in order.
  run_scenarios({
      {.name = "vector's environment file",
       .args = enroll({"vector", "--root", "root"}),
       .files = {{"root/etc/group", "vector:x:42:\n"}, {"root/etc/default/vector", past_settings}},
       .err = "error: reading {dir}/root/etc/default/vector: file is larger than 4 MiB\n",
       .status = 1},
      {.name = "logstash.yml",
       .args = enroll({"logstash", "--root", "root"}),
       .files = {{"root/etc/group", "logstash:x:42:\n"}, {"root/etc/logstash/logstash.yml", past_settings}},
       .err = "error: {dir}/root/etc/logstash/logstash.yml: file is larger than 4 MiB; is Logstash installed?\n",
       .status = 1},
      {.name = "logstash's environment file",
       .args = enroll({"logstash", "--root", "root"}),
       .files = {{"root/etc/group", "logstash:x:42:\n"},
                 {"root/etc/logstash/logstash.yml", "pipeline.workers: 2\n"},
                 {"root/etc/default/logstash", past_settings}},
       .err = "error: reading {dir}/root/etc/default/logstash: file is larger than 4 MiB\n",
       .status = 1},
      {.name = "a --reuse file past the bound: no request, the file kept",
       .args = enroll({"telegraf", "--out", "t.env", "--reuse"}),
       .files = {{"t.env", "TELEGRAF_CONTROLLER_TOKEN=wkt_old\n" + past_settings}},
       .err = "error: reading {dir}/t.env: file is larger than 4 MiB\n",
       .status = 1,
       .check_dir = [](const fs::path& dir) { EXPECT_EQ(fs::file_size(dir / "t.env"), (std::size_t{4} << 20) + 35); }},
      {.name = "etc/group past its bound: the installer's note says so",
       .args = enroll({"vector", "--root", "root"}),
       .files = {{"root/etc/group", "vector:x:42:\n" + past_group}},
       .exchanges = {enrollment(
           "vector", R"({"arch":"x86_64","ca_file":null,"hostname":"web","os":"linux"})",
           json_reply(200, R"({"bootstrap":"Authorization = \"Bearer wka_b\"","instance_id":"v"})"))},
       .out = "enrolled web as v; wrote {dir}/root/etc/vector/glimmerwick.toml, {dir}/root/etc/default/vector, "
              "{dir}/root/etc/systemd/system/vector.service.d/glimmerwick.conf\n"
              "next: systemctl daemon-reload && systemctl enable --now vector\n",
       .err = "note: reading {dir}/root/etc/group: file is larger than 16 MiB; the vector service may not read the "
              "files written for it\n"},
  });
}

// The request --reuse makes to learn whether the listener still takes the stored token. The body
// of the answer is an empty object, as the status alone decides. An authorization of nullopt
// demands that the header is absent, which is how a Logstash probe looks.
Exchange probe(std::string target, std::optional<std::string> authorization, std::uint16_t status) {
  return {.target = std::move(target),
          .headers = {{"authorization", std::move(authorization)}},
          .reply = json_reply(status, "{}")};
}

// A stored token is given up only on a 401. The rows keep the file on 200, 404 and even 500, since
// a listener in trouble says nothing about the token, and enrolling again would register the host
// a second time.
TEST(EnrollScenario, Reuse) {
  // The host "h" in the stored URL is not contacted: the probe goes to the --agent-url of the
  // command line, with the token taken out of this URL's path.
  const std::string logstash_env =
      "# BEGIN glimmerwick\nGLIMMERWICK_CONFIG_URL=https://h/agent/v1/logstash/wka_old/pipeline.conf\n"
      "# END glimmerwick\n";
  // Blanks around a stored token are not part of it: "=  wkt_old " is probed as "wkt_old", and a
  // value of blanks alone counts as no token, so that row enrolls without a probe. In the row with
  // dot segments, "/../wka_old/wka_x/.././pipeline.conf" resolves step by step: the leading ".."
  // has nothing to remove, "wka_x/.." cancels out, "." disappears, and "/wka_old/pipeline.conf"
  // remains.
  run_scenarios({
      {.name = "telegraf token still accepted: kept, a text line even in JSON mode",
       .args = {"--output", "json", "agent", "enroll", "telegraf", "--token", kToken, "--agent-url", "{server}",
                "--hostname", "web", "--out", "t.env", "--reuse"},
       .files = {{"t.env", "A=1\nTELEGRAF_CONTROLLER_TOKEN=  wkt_old \n"}},
       .exchanges = {probe("/agent/v1/telegraf/config", "Bearer wkt_old", 500)},
       .out = "web is still enrolled; kept {dir}/t.env\n"},
      {.name = "a 401 enrolls anew",
       .args = enroll({"telegraf", "--out", "t.env", "--reuse"}),
       .files = {{"t.env", "TELEGRAF_CONTROLLER_TOKEN=wkt_old\n"}},
       .exchanges = {probe("/agent/v1/telegraf/config", "Bearer wkt_old", 401),
                     enrollment("telegraf", kTelegrafBody, json_reply(200, R"({"token":"new","instance_id":"i"})"))},
       .out = "enrolled web as i; wrote {dir}/t.env\n"},
      {.name = "an empty token enrolls without a probe",
       .args = enroll({"telegraf", "--out", "t.env", "--reuse"}),
       .files = {{"t.env", "TELEGRAF_CONTROLLER_TOKEN=  \n"}},
       .exchanges = {enrollment("telegraf", kTelegrafBody, json_reply(200, R"({"token":"t","instance_id":"i"})"))},
       .out = "enrolled web as i; wrote {dir}/t.env\n"},
      {.name = "a missing file enrolls, glimmerwick-agent too",
       .args = enroll({"glimmerwick-agent", "--out", "g.env", "--reuse"}),
       .exchanges = {enrollment("glimmerwick-agent",
                                R"({"arch":"x86_64","hostname":"web","os":"linux","version":"1.0.0-rc.6"})",
                                json_reply(200, R"({"token":"t","instance_id":"i"})"))},
       .out = "enrolled web as i; wrote {dir}/g.env\n"},
      {.name = "vector: the bootstrap's bearer token",
       .args = enroll({"vector", "--out", "v.toml", "--reuse"}),
       .files = {{"v.toml", "[sinks.x.request.headers]\n  Authorization = \"Bearer wka_vec\"\n"}},
       .exchanges = {probe("/agent/v1/vector/config", "Bearer wka_vec", 404)},
       .out = "web is still enrolled; kept {dir}/v.toml\n"},
      {.name = "logstash: the token in the path, no authorization",
       .args = enroll({"logstash", "--out", "l.env", "--reuse"}),
       .files = {{"l.env", logstash_env}},
       .exchanges = {probe("/agent/v1/logstash/wka_old/pipeline.conf", std::nullopt, 200)},
       .out = "web is still enrolled; kept {dir}/l.env\n"},
      // curl fetches from a zone id as RFC 6874 writes it, and from a port
      // with leading zeros: the token is probed.
      {.name = "logstash: a URL with a zone id and a port with leading zeros",
       .args = enroll({"logstash", "--out", "l.env", "--reuse"}),
       .files = {{"l.env", "GLIMMERWICK_CONFIG_URL=https://[fe80::1%25eth0]:08444/wka_old/pipeline.conf\n"}},
       .exchanges = {probe("/agent/v1/logstash/wka_old/pipeline.conf", std::nullopt, 200)},
       .out = "web is still enrolled; kept {dir}/l.env\n"},
      // curl resolves "." and ".." segments: the token of the path it
      // requests is probed.
      {.name = "logstash: a URL with '.' and '..' segments",
       .args = enroll({"logstash", "--out", "l.env", "--reuse"}),
       .files = {{"l.env", "GLIMMERWICK_CONFIG_URL=https://h/../wka_old/wka_x/.././pipeline.conf\n"}},
       .exchanges = {probe("/agent/v1/logstash/wka_old/pipeline.conf", std::nullopt, 200)},
       .out = "web is still enrolled; kept {dir}/l.env\n"},
      // The operator's file names no place the agent fetches from: refused
      // before any request, the host not registered again.
      {.name = "logstash: a URL curl cannot fetch from fails at once",
       .args = enroll({"logstash", "--out", "l.env", "--reuse"}),
       .files = {{"l.env", "GLIMMERWICK_CONFIG_URL=https://u@v@h/wka_old/pipeline.conf\n"}},
       .err = "error: {dir}/l.env sets GLIMMERWICK_CONFIG_URL to a URL whose user information holds a second '@', "
              "which the agent cannot fetch its pipeline from: correct the line, or remove the file to enroll anew\n",
       .status = 1},
  });
}

// The enrollment request's own headers go in this order, whatever the
// transport adds around them.
TEST(EnrollScenario, RequestHeadersInOrder) {
  // This test talks to the server and the runner directly, because the scenario tables compare
  // header values and not the order the headers arrive in.
  TestServer listener;
  listener.on("POST", "/agent/v1/telegraf/enroll", json_reply(200, R"({"token":"t","instance_id":"i"})"));
  WickctlRunner runner;
  runner.set_env("WICKCTL_CA_CERT", test_pki().ca.cert().string());
  // An API token is set as well, so that the last check can show which of the two the request
  // carries: the enrollment token from the command line.
  runner.set_env("WICKCTL_TOKEN", "wkt_api_token");
  const RunResult result = runner.run(
      {"agent", "enroll", "telegraf", "--token", kToken, "--agent-url", listener.url(), "--hostname", "web"});
  EXPECT_EQ(result.status, 0) << result.err;
  const auto requests = listener.requests();
  // The assertion guards the index below, and also shows that the run made no request besides the
  // enrollment.
  ASSERT_EQ(requests.size(), 1u);
  std::vector<std::string> names;
  // Header names are compared in lower case, as HTTP treats them without regard to case. Headers
  // the transport adds, such as a host or a length, are filtered out, leaving the relative order
  // of the three.
  for (const auto& [name, value] : requests[0].headers) {
    std::string lower = name;
    // The cast to unsigned char is needed because std::tolower is undefined for negative values
    // other than EOF, which a plain char may hold.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower == "content-type" || lower == "authorization" || lower == "accept") names.push_back(lower);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"content-type", "authorization", "accept"}));
  EXPECT_EQ(requests[0].header("authorization"), std::string("Bearer ") + kToken);
}

// The Logstash listener authenticates the probe by the token in its path
// alone: even with --cert and --key given, the probe carries neither a
// client certificate nor an authorization header. Telegraf's probe, sent
// the same way, shows that the listener would see a certificate.
TEST(EnrollScenario, LogstashProbeWithoutClientCertificate) {
  // The listener asks for a client certificate but lets a connection without one through. If it
  // were required, the Logstash probe would fail in the handshake and its absence could not be
  // observed.
  TestServer listener(TestServer::Options{.client_ca = test_pki().ca.cert(), .client_cert_optional = true});
  listener.on("GET", "/agent/v1/logstash/wka_old/pipeline.conf", json_reply(200, "{}"));
  listener.on("GET", "/agent/v1/telegraf/config", json_reply(200, "{}"));
  // One runner serves both runs, so both files are prepared up front in the same directory.
  WickctlRunner runner;
  runner.set_working_directory(runner.dir());
  runner.set_env("WICKCTL_CA_CERT", test_pki().ca.cert().string());
  WickctlRunner::write_file(runner.dir() / "l.env",
                            "# BEGIN glimmerwick\n"
                            "GLIMMERWICK_CONFIG_URL=https://h/agent/v1/logstash/wka_old/pipeline.conf\n"
                            "# END glimmerwick\n");
  WickctlRunner::write_file(runner.dir() / "t.env", "TELEGRAF_CONTROLLER_TOKEN=wkt_old\n");
  // Everything after the kind and the output file is the same for both runs, so a difference in
  // what the listener sees comes from the kind.
  const std::vector<std::string> identity = {"--token",     kToken,
                                             "--agent-url", listener.url(),
                                             "--hostname",  "web",
                                             "--cert",      test_pki().client.cert.string(),
                                             "--key",       test_pki().client.key.string(),
                                             "--reuse"};
  // The order matters: the first request below is expected to be Logstash's, the second
  // Telegraf's.
  for (const char* kind : {"logstash", "telegraf"}) {
    std::vector<std::string> args = {"agent", "enroll", kind, "--out",
                                     kind == std::string("logstash") ? "l.env" : "t.env"};
    // The common options go behind --out and its file. The conversion to std::string a few lines
    // up is what makes that choice compare text; two char pointers would be compared by address.
    args.insert(args.end(), identity.begin(), identity.end());
    const RunResult result = runner.run(args);
    EXPECT_EQ(result.status, 0) << kind << ": " << result.err;
    // An empty standard error rules out a warning, for example about the certificate that the
    // Logstash probe leaves out.
    EXPECT_EQ(result.err, "") << kind;
  }
  const auto requests = listener.requests();
  // Two requests for two runs: both tokens were accepted by their probes, so no enrollment
  // followed.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].target, "/agent/v1/logstash/wka_old/pipeline.conf");
  // An empty subject means that the connection came without a client certificate.
  EXPECT_EQ(requests[0].client_subject, "");
  EXPECT_EQ(requests[0].header("authorization"), std::nullopt);
  EXPECT_EQ(requests[1].target, "/agent/v1/telegraf/config");
  // The same --cert and --key do arrive on Telegraf's connection, so the empty subject above is
  // not the result of a listener that fails to record one.
  EXPECT_EQ(requests[1].client_subject, "/CN=client");
  EXPECT_EQ(requests[1].header("authorization"), "Bearer wkt_old");
}

// With gid 1000 and the name vector the lines read "other:x:1:", "vector:x:bad:" and
// "vector:x:+1000:". A reader that stopped at the first line with the right name would find no
// number there; it has to go on, and to accept a leading plus sign. The gid is the test's own, as
// giving a file to a group one belongs to needs no privilege.
std::string etc_group(const char* name) {
  return "other:x:1:\n" + std::string(name) + ":x:bad:\n" + name + ":x:+" + std::to_string(::getgid()) + ":\n";
}

// The exact drop-in for the Vector unit. In systemd an empty assignment such as "ExecStartPre="
// clears the commands the packaged unit had set, so those lines are not leftovers.
const char* const kDropIn =
    "# Written by Glimmerwick enrollment (docs/agents/vector.md \u00a72).\n[Unit]\nStartLimitIntervalSec=0\n\n"
    "[Service]\nExecStartPre=\nExecReload=\nRestartSec=10s\nStartLimitInterval=0\n";

TEST(EnrollScenario, VectorInstaller) {
  // The size is in bytes, and the section sign in the first line takes two of them in UTF-8. The
  // check fails when the literal above was compiled in another encoding, before a harder to read
  // comparison of file contents does.
  ASSERT_EQ(std::string(kDropIn).size(), 169u);
  // The first row's environment file tests the line edit: the CRs go, both VECTOR_CONFIG lines are
  // removed, the indented one too, while VECTOR_CONFIGX stays because its name is merely longer.
  // The last line gets the line feed it lacked before the new setting is appended. The CA of
  // --ca-cert is sent as a path and is not among the files copied.
  run_scenarios({
      {.name = "into a root: bootstrap, identity files, environment file, drop-in",
       .args = enroll({"vector", "--root", "root", "--cert", "c.pem", "--key", "k.pem", "--ca-cert", "/ca.pem"}),
       .files = {{"c.pem", client_cert_pem()},
                 {"k.pem", client_key_pem()},
                 {"root/etc/group", etc_group("vector")},
                 {"root/etc/default/vector", "A=1\r\nVECTOR_CONFIG=/old\r\n  VECTOR_CONFIG=x\nVECTOR_CONFIGX=1"}},
       .exchanges = {enrollment(
           "vector", R"({"arch":"x86_64","ca_file":"/ca.pem","hostname":"web","os":"linux"})",
           json_reply(200, R"({"bootstrap":"Authorization = \"Bearer wka_b\"","instance_id":"v1"})"))},
       .out = "enrolled web as v1; wrote {dir}/root/etc/vector/glimmerwick.toml, "
              "{dir}/root/etc/vector/glimmerwick/cert.pem, {dir}/root/etc/vector/glimmerwick/key.pem, "
              "{dir}/root/etc/default/vector, {dir}/root/etc/systemd/system/vector.service.d/glimmerwick.conf\n"
              "next: systemctl daemon-reload && systemctl enable --now vector\n",
       .check_dir =
           [](const fs::path& dir) {
             // The bootstrap and identity files are 0640 in the service's group. The environment
             // file had content and is expected at 0644, and the drop-in holds no secret, so it
             // may be read by everyone.
             expect_root(dir,
                         {{"etc/vector/glimmerwick.toml", kBoot, 0640, true},
                          {"etc/vector/glimmerwick/cert.pem", client_cert_pem(), 0640, true},
                          {"etc/vector/glimmerwick/key.pem", client_key_pem(), 0640, true},
                          {"etc/default/vector", "A=1\nVECTOR_CONFIGX=1\nVECTOR_CONFIG=/etc/vector/glimmerwick.toml\n",
                           0644, false},
                          {"etc/systemd/system/vector.service.d/glimmerwick.conf", kDropIn, 0644, false}},
                         {"etc/group"});
           }},
      {.name = "a missing environment file and group: 0640, a note on stderr, JSON mode prints the reply",
       .args = {"--output", "json", "agent", "enroll", "vector", "--token", kToken, "--agent-url", "{server}",
                "--hostname", "web", "--root", "root"},
       .files = {{"root/keep", ""}},
       .exchanges = {enrollment("vector", R"({"arch":"x86_64","ca_file":null,"hostname":"web","os":"linux"})",
                                json_reply(200, R"({"bootstrap":"Authorization = \"Bearer wka_b\""})"))},
       .out = "{\n  \"bootstrap\": \"Authorization = \\\"Bearer wka_b\\\"\"\n}\n",
       .err = "note: no group vector in {dir}/root/etc/group; the vector service may not read the files written "
              "for it\n",
       .check_dir =
           [](const fs::path& dir) {
             // Without a group the files are still written at 0640, but no group is checked. The
             // environment file is new here, so it is 0640 instead of the 0644 in the row above.
             expect_root(dir,
                         {{"etc/vector/glimmerwick.toml", kBoot, 0640, false},
                          {"etc/default/vector", "VECTOR_CONFIG=/etc/vector/glimmerwick.toml\n", 0640, false},
                          {"etc/systemd/system/vector.service.d/glimmerwick.conf", kDropIn, 0644, false}},
                         {"keep"});
           }},
      {.name = "an empty environment file counts as missing: 0640",
       .args = enroll({"vector", "--root", "root"}),
       .files = {{"root/etc/group", etc_group("vector")}, {"root/etc/default/vector", ""}},
       .exchanges = {enrollment(
           "vector", R"({"arch":"x86_64","ca_file":null,"hostname":"web","os":"linux"})",
           json_reply(200, R"({"bootstrap":"Authorization = \"Bearer wka_b\"","instance_id":"v1"})"))},
       .out = "enrolled web as v1; wrote {dir}/root/etc/vector/glimmerwick.toml, {dir}/root/etc/default/vector, "
              "{dir}/root/etc/systemd/system/vector.service.d/glimmerwick.conf\n"
              "next: systemctl daemon-reload && systemctl enable --now vector\n",
       .check_dir =
           [](const fs::path& dir) {
             // The file existed but was empty, and it is treated like a new one: 0640 and the
             // service's group, not the mode it was found with.
             expect_root(dir,
                         {{"etc/vector/glimmerwick.toml", kBoot, 0640, true},
                          {"etc/default/vector", "VECTOR_CONFIG=/etc/vector/glimmerwick.toml\n", 0640, true},
                          {"etc/systemd/system/vector.service.d/glimmerwick.conf", kDropIn, 0644, false}},
                         {"etc/group"});
           }},
      {.name = "a reply without bootstrap writes nothing",
       .args = enroll({"vector", "--root", "root"}),
       .files = {{"root/etc/group", etc_group("vector")}},
       .exchanges = {enrollment("vector", R"({"arch":"x86_64","ca_file":null,"hostname":"web","os":"linux"})",
                                json_reply(200, R"({"bootstrap":7})"))},
       .err = refused_reply("the enrollment response has no bootstrap"),
       .status = 1,
       .check_dir = [](const fs::path& dir) { expect_root(dir, {}, {"etc/group"}); }},
      {.name = "a missing --cert is found before the request",
       .args = enroll({"vector", "--root", "root", "--cert", "nope.pem", "--key", "k.pem"}),
       .files = {{"k.pem", "K"}, {"root/etc/group", etc_group("vector")}},
       .err = "error: {dir}/nope.pem: No such file or directory (os error 2)\n",
       .status = 1},
      {.name = "with --out only the bootstrap is written",
       .args = enroll({"vector", "--out", "v.toml", "--root", "root"}),
       .files = {{"root/keep", ""}},
       .exchanges = {enrollment(
           "vector", R"({"arch":"x86_64","ca_file":null,"hostname":"web","os":"linux"})",
           json_reply(200, R"({"bootstrap":"Authorization = \"Bearer wka_b\"","instance_id":"v"})"))},
       .out = "enrolled web as v; wrote {dir}/v.toml\n",
       .check_dir =
           [](const fs::path& dir) {
             // When both --out and --root are given, --out decides: the root still holds nothing
             // but the file that was there. There is also no note about a missing group, since no
             // service file is installed.
             EXPECT_EQ(file_text(dir / "v.toml"), kBoot);
             expect_root(dir, {}, {"keep"});
           }},
  });
}

// The markers around a block are what lets a later run find and replace it, so the text includes
// them along with the closing line feed.
const char* const kSettingsBlock = "# BEGIN glimmerwick\npath.config: x\n# END glimmerwick\n";
// The token sits in the path of this URL, which is why the file holding the block is expected at
// 0640.
const char* const kEnrolledEnvBlock =
    "# BEGIN glimmerwick\nGLIMMERWICK_CONFIG_URL=https://h/agent/v1/logstash/wka_new/pipeline.conf\n# END "
    "glimmerwick\n";

// Both arguments are finished JSON values, their quotes included, and are pasted in as they are. A
// caller passes Json(text).dump() or a raw literal that begins with a quote; plain text would make
// the reply invalid JSON and test something else.
std::string logstash_reply(std::string environment, std::string settings) {
  return R"({"environment":)" + environment + R"(,"settings_block":)" + settings + R"(,"instance_id":"l1"})";
}

// The body when --ca-cert is not given: ca_file is null, and identity files do not show up in it,
// so rows with --cert and --key use it as well.
const char* const kLogstashNoCa = R"({"arch":"x86_64","ca_file":null,"hostname":"web","os":"linux"})";

TEST(EnrollScenario, LogstashInstaller) {
  // The settings value decodes to kSettingsBlock and the environment to kEnrolledEnvBlock, so the
  // expected files below can be built from the same two constants.
  const std::string reply =
      logstash_reply(Json(kEnrolledEnvBlock).dump(), R"("# BEGIN glimmerwick\npath.config: x\n# END glimmerwick\n")");
  // The first row has no etc/default directory, so the environment goes to etc/sysconfig. The
  // request names the place where the CA will be on the installed host, without the test's root
  // and not the path given on the command line. The rows refused before the request script no
  // exchange, and the one whose settings block has no end marker gets as far as the reply but
  // writes no file.
  run_scenarios({
      {.name = "sysconfig without default; CA copied; the next-step note names it",
       .args = enroll({"logstash", "--root", "root", "--ca-cert", "ca.pem"}),
       .files = {{"ca.pem", "CA"},
                 {"root/etc/group", etc_group("logstash")},
                 {"root/etc/logstash/logstash.yml", "node.name: a\r\n"},
                 {"root/etc/sysconfig/logstash", "JAVA=1\nRUBYOPT=x\n"}},
       .exchanges = {enrollment(
           "logstash",
           R"({"arch":"x86_64","ca_file":"/etc/logstash/glimmerwick/ca.pem","hostname":"web","os":"linux"})",
           json_reply(200, reply))},
       .out = "enrolled web as l1; wrote {dir}/root/etc/logstash/logstash.yml, {dir}/root/etc/sysconfig/logstash, "
              "{dir}/root/etc/logstash/glimmerwick/ca.pem\n"
              "next: systemctl restart logstash (its pipelines.yml is no longer used); the heartbeat trusts the CA "
              "once heartbeat.caFile = \"/etc/logstash/glimmerwick/ca.pem\" is set in settings/logstash.toml\n",
       .check_dir =
           [](const fs::path& dir) {
             // The CR LF line becomes LF, and a blank line separates it from the appended block.
             // In the environment file the RUBYOPT line is gone while JAVA stays. That file had
             // content, yet it ends at 0640 in the service's group, because the block brings a
             // token into it.
             expect_root(dir,
                         {{"etc/logstash/logstash.yml", std::string("node.name: a\n\n") + kSettingsBlock, 0644, false},
                          {"etc/sysconfig/logstash", std::string("JAVA=1\n") + kEnrolledEnvBlock, 0640, true},
                          {"etc/logstash/glimmerwick/ca.pem", "CA", 0640, true}},
                         {"etc/group"});
           }},
      {.name = "a second run replaces the blocks; a copy onto itself is listed, not written",
       .args =
           enroll({"logstash", "--root", "root", "--cert", "root/etc/logstash/glimmerwick/cert.pem", "--key", "k.pem"}),
       .files = {{"k.pem", client_key_pem()},
                 {"root/etc/group", etc_group("logstash")},
                 {"root/etc/default/.keep", ""},
                 {"root/etc/logstash/glimmerwick/cert.pem", client_cert_pem()},
                 {"root/etc/logstash/logstash.yml",
                  std::string("a: 1\n\n") + "# BEGIN glimmerwick\nold\n# END glimmerwick\n"},
                 {"root/etc/default/logstash", std::string("X=1\n") + kEnrolledEnvBlock}},
       .exchanges = {enrollment("logstash", kLogstashNoCa, json_reply(200, reply))},
       .out = "enrolled web as l1; wrote {dir}/root/etc/logstash/logstash.yml, {dir}/root/etc/default/logstash, "
              "{dir}/root/etc/logstash/glimmerwick/cert.pem, {dir}/root/etc/logstash/glimmerwick/key.pem\n"
              "next: systemctl restart logstash (its pipelines.yml is no longer used)\n",
       .check_dir =
           [](const fs::path& dir) {
             // The old block is replaced where it stood, so no second blank line appears and
             // running the installer again leaves one block. The certificate was its own source:
             // it keeps its 0644 and its group, which shows that it was not written, while the key
             // copied beside it is 0640.
             expect_root(dir,
                         {{"etc/logstash/logstash.yml", std::string("a: 1\n\n") + kSettingsBlock, 0644, false},
                          {"etc/default/logstash", std::string("X=1\n") + kEnrolledEnvBlock, 0640, true},
                          {"etc/logstash/glimmerwick/cert.pem", client_cert_pem(), 0644, false},
                          {"etc/logstash/glimmerwick/key.pem", client_key_pem(), 0640, true}},
                         {"etc/group", "etc/default/.keep"});
           }},
      {.name = "no logstash.yml: refused before the request",
       .args = enroll({"logstash", "--root", "root"}),
       .files = {{"root/keep", ""}},
       .err = "error: {dir}/root/etc/logstash/logstash.yml: No such file or directory (os error 2); is Logstash "
              "installed?\n",
       .status = 1},
      {.name = "an owned setting in logstash.yml uses up no token",
       .args = enroll({"logstash", "--root", "root"}),
       .files = {{"root/etc/logstash/logstash.yml", "config.string: x\n"}},
       .err = "error: {dir}/root/etc/logstash/logstash.yml: config.string is set in logstash.yml; remove it, "
              "Glimmerwick sets it\n",
       .status = 1},
      {.name = "an unterminated block in the reply writes nothing",
       .args = enroll({"logstash", "--root", "root"}),
       .files = {{"root/etc/logstash/logstash.yml", "a: 1\n"}},
       .exchanges = {enrollment(
           "logstash", kLogstashNoCa,
           json_reply(200, logstash_reply(Json(kEnrolledEnvBlock).dump(), R"("# BEGIN glimmerwick\nx: 1\n")")))},
       .err = "note: no group logstash in {dir}/root/etc/group; the logstash service may not read the files written "
              "for it\n"
              "error: {dir}/root/etc/logstash/logstash.yml: unterminated managed block\n",
       .status = 1,
       .check_dir =
           [](const fs::path& dir) {
             // The environment part of this reply is in order, yet no environment file appears:
             // the settings are found unusable before either file is written.
             expect_root(dir, {{"etc/logstash/logstash.yml", "a: 1\n", 0644, false}}, {});
           }},
      {.name = "the environment is tested first, also with --out",
       .args = enroll({"logstash", "--out", "l.env"}),
       .exchanges = {enrollment("logstash", kLogstashNoCa, json_reply(200, R"({"settings_block":"S"})"))},
       .err = refused_reply("the enrollment response has no environment"),
       .status = 1,
       .check_dir = [](const fs::path& dir) { EXPECT_FALSE(fs::exists(dir / "l.env")); }},
      {.name = "with --out a settings_block is still required",
       .args = enroll({"logstash", "--out", "l.env"}),
       .exchanges = {enrollment("logstash", kLogstashNoCa, json_reply(200, R"({"environment":"E"})"))},
       .err = refused_reply("the enrollment response has no settings_block"),
       .status = 1},
  });
}

// The hostile bytes a reply may carry, as JSON string contents.
struct Hostile {
  // The text names the case in the scenario's title, since the hostile bytes themselves would be
  // hard to read there.
  const char* what;
  // This goes between the quotes of a JSON string without further escaping. The backslash
  // sequences are therefore decoded by the program's JSON reader: "\n" in a raw literal arrives as
  // a real line feed.
  const char* json;
};
// The values fall into three groups: those that would end the line or the quoting, those a shell
// would act on (substitutions, ';', '|', '&', parentheses, a blank), and control sequences that a
// terminal showing the text would obey.
const Hostile kHostile[] = {
    {"a line feed adding a variable", R"(t\nLD_PRELOAD=/tmp/evil.so)"},
    {"a carriage return", R"(t\r)"},
    {"a double quote", R"(t\")"},
    {"a single quote", "t'"},
    {"a command substitution", "$(id)"},
    {"a backquote", "t`id`"},
    {"a blank", "t u"},
    {"ESC", R"(t\u001b[2J)"},
    {"OSC 52", R"(\u001b]52;c;aGk=\u0007)"},
    {"U+009B", R"(t\u009b)"},
    {"a command after a semicolon", "wat_x;id>PWNED"},
    {"a pipe", "i-1|date>DATED"},
    {"an ampersand", "t&id"},
    {"parentheses", "t(id)"},
};

// Puts the member's name in front of the reason: for "token" and kNotAToken the line begins
// "error: the enrollment response's token is not printable ASCII". The value itself does not
// appear, so the message repeats none of the refused bytes.
std::string refusal(const std::string& member, const std::string& why, const std::string& kept = "") {
  return refused_reply("the enrollment response's " + member + " " + why, kept);
}

// The same words serve the refusals of tokens and instance ids and, further down, that of the
// agent URL. The rule about '~' is a separate message with its own test.
const char* const kNotAToken =
    "is not printable ASCII without white space, quotes, backslash, '$', '`' or any of ;&|<>()";

// A token or id that is no shell word, written bare into a file that init
// scripts source, stops the enrollment before anything is written to
// --out or printed on standard output.
TEST(EnrollScenario, TokensAndIdsOutsideTheirAlphabetWriteNothing) {
  std::vector<Scenario> rows;
  for (const Hostile& h : kHostile) {
    // Three uses of one hostile value: as a token over an earlier file, as an id on standard
    // output, and as the other agent's token with no earlier file. Fourteen values make forty-two
    // scenarios.
    rows.push_back({.name = std::string("telegraf token, --out: ") + h.what,
                    .args = enroll({"telegraf", "--out", "t.env"}),
                    .files = {{"t.env", "OLD"}},
                    .exchanges = {enrollment(
                        "telegraf", kTelegrafBody,
                        json_reply(200, std::string(R"({"token":")") + h.json + R"(","instance_id":"i-1"})"))},
                    .err = refusal("token", kNotAToken, "{dir}/t.env"),
                    .status = 1,
                    .check_dir = [](const fs::path& dir) { EXPECT_EQ(file_text(dir / "t.env"), "OLD"); }});
    // The token is valid in this row, so the refusal has to come from the id. An id may be
    // missing, but one that is present has to pass the same test as a token.
    rows.push_back(
        {.name = std::string("telegraf instance id on stdout: ") + h.what,
         .args = enroll({"telegraf"}),
         .exchanges = {enrollment("telegraf", kTelegrafBody,
                                  json_reply(200, std::string(R"({"token":"t","instance_id":")") + h.json + "\"}"))},
         .err = refusal("instance_id", kNotAToken),
         .status = 1});
    // This reply has no instance_id, which on its own would be accepted, so the token is the one
    // thing wrong with it.
    rows.push_back(
        {.name = std::string("glimmerwick-agent token: ") + h.what,
         .args = enroll({"glimmerwick-agent", "--out", "g.env"}),
         .exchanges = {enrollment("glimmerwick-agent",
                                  R"({"arch":"x86_64","hostname":"web","os":"linux","version":"1.0.0-rc.6"})",
                                  json_reply(200, std::string(R"({"token":")") + h.json + "\"}"))},
         .err = refusal("token", kNotAToken),
         .status = 1,
         .check_dir = [](const fs::path& dir) { EXPECT_FALSE(fs::exists(dir / "g.env")); }});
  }
  // The counterpart to the refusals: characters such as '#', '*', '[' and '?' are allowed inside a
  // value and are written without quoting. The '~' stands in the middle and the ':' is followed by
  // '@', so the rule about a shell's tilde expansion does not apply either.
  rows.push_back(
      {.name = "every character of a shell word is written as given",
       .args = enroll({"telegraf"}),
       .exchanges = {enrollment("telegraf", kTelegrafBody,
                                json_reply(200, R"({"token":"wat_A-z0.9~+/=:@!#%*[]{},?^","instance_id":"i-1"})"))},
       .out = "TELEGRAF_CONTROLLER_TOKEN=wat_A-z0.9~+/=:@!#%*[]{},?^\nGLIMMERWICK_INSTANCE_ID=i-1\n"});
  // The agent URL goes into the agent's environment file too: one that is
  // no shell word is refused before the enrollment token is sent.
  rows.push_back(
      {.name = "glimmerwick-agent with an agent URL that is no shell word: no request",
       .args = {"agent", "enroll", "glimmerwick-agent", "--token", kToken, "--agent-url", "{server}/?a=1&id", "--out",
                "g.env", "--hostname", "web"},
       .err = "error: the agent URL {server}/?a=1&id cannot be written into an environment file: it is not printable "
              "ASCII without white space, quotes, backslash, '$', '`' or any of ;&|<>()\n",
       .status = 1,
       .check_dir = [](const fs::path& dir) { EXPECT_FALSE(fs::exists(dir / "g.env")); }});
  run_scenarios(rows);
}

// An environment text (Telegraf's `env`, Logstash's `environment`) is lines
// a shell or a service manager reads as the server meant them, or refused.
TEST(EnrollScenario, EnvironmentTextsOutsideTheirAlphabetWriteNothing) {
  // The line number is the one the message must give, counted from 1 within the decoded text.
  struct Case {
    const char* what;
    const char* env;  // JSON string contents
    int line;
  };
  const Case cases[] = {
      {"a value with a line feed's extra variable", R"(A=1\nLD_PRELOAD=/tmp/evil.so $(id)\n)", 2},
      {"a command substitution", R"(A=$(id)\n)", 1},
      {"a backquote", "A=`id`", 1},
      {"a shell operator in a bare value", R"(A=x;reboot\n)", 1},
      {"text after a quoted value", R"(A=\"x\"y\n)", 1},
      {"a backslash in quotes", R"(A=\"x\\\"\n)", 1},
      {"a carriage return inside a line", R"(A=1\rB=2\n)", 1},
      {"a lone carriage return ending the last line", R"(A=1\r\nB=2\r)", 2},
      {"a command substitution in double quotes", R"(A=\"$(id)\"\n)", 1},
      {"a variable in double quotes", R"(A=\"x$HOME\"\n)", 1},
      {"a backquote in double quotes", R"(A=\"`id`\"\n)", 1},
      {"a single quote inside single quotes", R"(A='it's'\n)", 1},
      {"text after a single-quoted value", R"(A='x'y\n)", 1},
      {"an unclosed quote", R"(A='x\n)", 1},
      {"an unquoted blank", R"(A=x y\n)", 1},
      {"a pipe in a bare value", R"(A=x|sh\n)", 1},
      {"ESC in a comment", R"(# a\u001b[2J\n)", 1},
      {"OSC 52 alone", R"(\u001b]52;c;aGk=\u0007)", 1},
      {"U+009B in a comment", R"(# \u009b\n)", 1},
      {"a name with a leading digit", R"(1A=x\n)", 1},
      {"a line without '='", R"(A=1\nrm -rf /\n)", 2},
      {"a lone double quote", R"(A=\")", 1},
  };
  std::vector<Scenario> rows;
  // None of these texts contains a token or a config URL, yet the expected message is about the
  // line. The lines are thus checked ahead of the search for a credential, and swapping the two
  // checks would change what these rows print.
  for (const Case& c : cases) {
    const std::string why =
        "line " + std::to_string(c.line) + " is neither a comment nor NAME=VALUE with a plain or quoted value";
    // Nothing is expected on standard output, not even the lines before the bad one: the text is
    // checked as a whole before any of it is printed.
    rows.push_back({.name = std::string("telegraf env on stdout: ") + c.what,
                    .args = enroll({"telegraf"}),
                    .exchanges = {enrollment("telegraf", kTelegrafBody,
                                             json_reply(200, std::string(R"({"env":")") + c.env + "\"}"))},
                    .err = refusal("env", why),
                    .status = 1});
    // The same text under the other member name: the message differs in that name alone, so both
    // kinds have to go through the same line check. The settings_block is there so that its
    // absence is not what gets reported.
    rows.push_back({.name = std::string("logstash environment, --out: ") + c.what,
                    .args = enroll({"logstash", "--out", "l.env"}),
                    .exchanges = {enrollment(
                        "logstash", R"({"arch":"x86_64","ca_file":null,"hostname":"web","os":"linux"})",
                        json_reply(200, std::string(R"({"environment":")") + c.env + R"(","settings_block":"S"})"))},
                    .err = refusal("environment", why),
                    .status = 1,
                    .check_dir = [](const fs::path& dir) { EXPECT_FALSE(fs::exists(dir / "l.env")); }});
  }
  // The forms that must pass: comments, an empty line, empty values bare and in quotes, and '$',
  // '`' and '\' inside single quotes, where a shell takes them literally. A '~' passes in quotes,
  // and in "a~b", where it neither starts the value nor follows a ':'. The text has no final line
  // feed, and the file must not gain one.
  const char* const kGood =
      "# BEGIN glimmerwick\nTELEGRAF_CONTROLLER_TOKEN=wat_good\nA=\"x y&z'\"\nB=https://h/p?q=1\n\nC=\nD='$(kept) `as` "
      "\\ \"written\"'\n"
      "E=''\nF='~root'\nG=\"a:~b\"\nH=a~b\n# END glimmerwick";
  // The text is turned into a JSON string by dump(), which takes care of its quotes, backslashes
  // and line feeds.
  rows.push_back(
      {.name = "comments, quoted and plain values are written exactly",
       .args = enroll({"telegraf", "--out", "t.env"}),
       .exchanges = {enrollment("telegraf", kTelegrafBody,
                                json_reply(200, R"({"env":)" + Json(kGood).dump() + R"(,"instance_id":"i"})"))},
       .out = "enrolled web as i; wrote {dir}/t.env\n",
       .check_dir = [kGood](const fs::path& dir) { EXPECT_EQ(file_text(dir / "t.env"), kGood); }});
  // CR LF line ends, as a server on another system may send them, mean
  // what LF means to a service manager; a shell would keep the CR in the
  // value, so the file is written with LF.
  const char* const kCrLf =
      "A=1\r\nB='two words'\r\nTELEGRAF_CONTROLLER_TOKEN=wat_1\r\n"
      "GLIMMERWICK_CONFIG_URL=https://h/agent/v1/logstash/wka_1/pipeline.conf\r\n\r\n# c\r\n";
  // The expected form differs from the text above in its line ends alone; the blank line and the
  // comment stay. The text carries both Telegraf's token line and Logstash's config URL, so one
  // pair of constants serves the two rows that follow.
  const char* const kLf =
      "A=1\nB='two words'\nTELEGRAF_CONTROLLER_TOKEN=wat_1\n"
      "GLIMMERWICK_CONFIG_URL=https://h/agent/v1/logstash/wka_1/pipeline.conf\n\n# c\n";
  rows.push_back(
      {.name = "telegraf env with CR LF line ends: written with LF",
       .args = enroll({"telegraf", "--out", "t.env"}),
       .exchanges = {enrollment("telegraf", kTelegrafBody,
                                json_reply(200, R"({"env":)" + Json(kCrLf).dump() + R"(,"instance_id":"i"})"))},
       .out = "enrolled web as i; wrote {dir}/t.env\n",
       .check_dir = [kLf](const fs::path& dir) { EXPECT_EQ(file_text(dir / "t.env"), kLf); }});
  // The same conversion applies to Logstash's member, whose name and required settings_block are
  // what differ from the Telegraf row.
  rows.push_back(
      {.name = "logstash environment with CR LF line ends: written with LF",
       .args = enroll({"logstash", "--out", "l.env"}),
       .exchanges = {enrollment(
           "logstash", R"({"arch":"x86_64","ca_file":null,"hostname":"web","os":"linux"})",
           json_reply(200, R"({"environment":)" + Json(kCrLf).dump() + R"(,"settings_block":"S","instance_id":"i"})"))},
       .out = "enrolled web as i; wrote {dir}/l.env\n",
       .check_dir = [kLf](const fs::path& dir) { EXPECT_EQ(file_text(dir / "l.env"), kLf); }});
  run_scenarios(rows);
}

// What a shell and a service manager read differently is refused before
// anything is written: an "export" line (a service manager skips it and
// logs it whole, secrets included), a comment ending in a backslash (older
// service managers continue it onto the next line), and a bare value with
// '~' at its start or after ':' (a shell expands it, a service manager
// does not). In quotes, '~' is the same to both.
TEST(EnrollScenario, TextsAShellAndAServiceManagerReadDifferentlyWriteNothing) {
  const std::string tilde = "begins with '~' or holds \":~\", which a shell expands and a service manager does not";
  const std::string agent_body = R"({"arch":"x86_64","hostname":"web","os":"linux","version":"1.0.0-rc.6"})";
  // One reply value that goes wrong, the kind of agent that receives it, and the member the
  // message must name.
  struct Value {
    const char* what;
    const char* kind;
    const char* reply;
    const char* member;
  };
  // The tilde is tried at the start ("~root", "~", "~+") and after a colon ("i:~/x"), the two
  // places where a shell expands it in an assignment.
  const Value values[] = {
      {"a telegraf token ~root", "telegraf", R"({"token":"~root","instance_id":"i-1"})", "token"},
      {"a telegraf instance id holding :~", "telegraf", R"({"token":"t1","instance_id":"i:~/x"})", "instance_id"},
      {"a glimmerwick-agent token ~", "glimmerwick-agent", R"({"token":"~","instance_id":"i-1"})", "token"},
      {"a glimmerwick-agent instance id ~+", "glimmerwick-agent", R"({"token":"t1","instance_id":"~+"})",
       "instance_id"},
  };
  std::vector<Scenario> rows;
  for (const Value& v : values) {
    // The two kinds send different bodies, so the expected request depends on the kind; the file
    // name and the messages do not.
    const bool telegraf = std::string(v.kind) == "telegraf";
    rows.push_back({.name = v.what,
                    .args = enroll({v.kind, "--out", "a.env"}),
                    .files = {{"a.env", "OLD"}},
                    .exchanges = {enrollment(v.kind, telegraf ? kTelegrafBody : agent_body, json_reply(200, v.reply))},
                    .err = refusal(v.member, tilde, "{dir}/a.env"),
                    .status = 1,
                    .check_dir = [](const fs::path& dir) { EXPECT_EQ(file_text(dir / "a.env"), "OLD"); }});
  }
  // The URL comes from the command line and not from a reply, so it can be refused before anything
  // is sent. The row scripts no exchange, and its message says nothing about a used token.
  rows.push_back(
      {.name = "a glimmerwick-agent URL holding :~: no request",
       .args = {"agent", "enroll", "glimmerwick-agent", "--token", kToken, "--agent-url", "{server}/a:~b", "--out",
                "g.env", "--hostname", "web"},
       .err = "error: the agent URL {server}/a:~b cannot be written into an environment file: it " + tilde + "\n",
       .status = 1,
       .check_dir = [](const fs::path& dir) { EXPECT_FALSE(fs::exists(dir / "g.env")); }});
  // Unlike the table of malformed lines, the reasons differ from row to row here, so each row
  // carries its own.
  struct Text {
    const char* what;
    const char* env;  // JSON string contents
    std::string why;
  };
  // The lines are well formed, and each would be accepted by at least one of the two readers. The
  // last row has CR LF line ends and the fault in its second line, so it also shows that a CR LF
  // counts as one line end.
  const Text texts[] = {
      {"an export line", R"(A=1\nexport TOKEN=wat_x\n)",
       "line 2 begins with \"export\", which a service manager does not read"},
      {"an export line with a quoted value", R"(export A='x y'\n)",
       "line 1 begins with \"export\", which a service manager does not read"},
      {"a comment ending in a backslash", R"(# path \\\nTOKEN=wat_x\n)",
       "line 1 is a comment ending in '\\', which a service manager may continue onto the next line"},
      {"a value starting with ~", R"(HOME_DIR=~root\n)", "line 1's value " + tilde},
      {"a value holding :~", R"(A=1\r\nPATH=/bin:~/bin\r\n)", "line 2's value " + tilde},
  };
  // Each text is tried as Telegraf's env over an earlier file and as Logstash's environment in an
  // installation, so the check has to hold for both ways of writing.
  for (const Text& t : texts) {
    rows.push_back({.name = std::string("telegraf env, --out kept: ") + t.what,
                    .args = enroll({"telegraf", "--out", "t.env"}),
                    .files = {{"t.env", "OLD"}},
                    .exchanges = {enrollment("telegraf", kTelegrafBody,
                                             json_reply(200, std::string(R"({"env":")") + t.env + "\"}"))},
                    .err = refusal("env", t.why, "{dir}/t.env"),
                    .status = 1,
                    .check_dir = [](const fs::path& dir) { EXPECT_EQ(file_text(dir / "t.env"), "OLD"); }});
    // The settings block is valid and the group exists, so neither a note nor another error can
    // hide the refusal. The message has no "kept" part, although logstash.yml was there: that part
    // belongs to an --out file.
    rows.push_back(
        {.name = std::string("logstash environment below a root: ") + t.what,
         .args = enroll({"logstash", "--root", "root"}),
         .files = {{"root/etc/group", etc_group("logstash")}, {"root/etc/logstash/logstash.yml", "a: 1\n"}},
         .exchanges = {enrollment("logstash", kLogstashNoCa,
                                  json_reply(200, logstash_reply(std::string("\"") + t.env + "\"", R"("S: 1\n")")))},
         .err = refusal("environment", t.why),
         .status = 1,
         .check_dir = [](const fs::path& dir) {
           // logstash.yml must be as it was and no environment file may appear, since an
           // installation with the settings alone would point Logstash at a config URL it does not
           // have.
           expect_root(dir, {{"etc/logstash/logstash.yml", "a: 1\n", 0644, false}}, {"etc/group"});
         }});
  }
  run_scenarios(rows);
}

// A whole document (the Vector bootstrap, Logstash's settings block) is
// text: control characters but tab and line ends are refused, below a root
// as with --out.
TEST(EnrollScenario, DocumentsWithControlCharactersWriteNothing) {
  const char* const kVectorBody = R"({"arch":"x86_64","ca_file":null,"hostname":"web","os":"linux"})";
  const std::string why = "holds a control character or is not UTF-8";
  std::vector<Scenario> rows;
  // The entries are JSON escapes, pasted in undecoded, which also makes readable row titles.
  // Besides ESC they cover a C1 control (U+009B, two bytes in UTF-8), a CR with no line feed after
  // it, NUL and DEL; a check for bytes below 0x20 alone would miss two of these.
  for (const char* bad :
       {R"(a\u001b[2J)", R"(\u001b]52;c;aGk=\u0007)", R"(a\u009b)", R"(a\rb)", R"(a\u0000)", R"(a\u007f)"}) {
    rows.push_back({.name = std::string("vector bootstrap below a root: ") + bad,
                    .args = enroll({"vector", "--root", "root"}),
                    .files = {{"root/etc/group", etc_group("vector")}},
                    .exchanges = {enrollment("vector", kVectorBody,
                                             json_reply(200, std::string(R"({"bootstrap":")") + bad + "\"}"))},
                    .err = refusal("bootstrap", why),
                    .status = 1,
                    .check_dir = [](const fs::path& dir) { expect_root(dir, {}, {"etc/group"}); }});
    // The environment here is a valid line but holds no config URL, and the expected message is
    // still about the settings block. The check for control characters therefore comes before the
    // search for a credential.
    rows.push_back(
        {.name = std::string("logstash settings block below a root: ") + bad,
         .args = enroll({"logstash", "--root", "root"}),
         .files = {{"root/etc/group", etc_group("logstash")}, {"root/etc/logstash/logstash.yml", "a: 1\n"}},
         .exchanges = {enrollment("logstash", kLogstashNoCa,
                                  json_reply(200, logstash_reply(R"("E=1\n")", std::string("\"") + bad + "\"")))},
         .err = refusal("settings_block", why),
         .status = 1,
         .check_dir = [](const fs::path& dir) {
           expect_root(dir, {{"etc/logstash/logstash.yml", "a: 1\n", 0644, false}}, {"etc/group"});
         }});
  }
  // A CR is accepted when a line feed follows it, and a tab or a letter beyond ASCII is text.
  rows.push_back(
      {.name = "a bootstrap with tabs, CRLF and UTF-8 is written exactly",
       .args = enroll({"vector", "--out", "v.toml"}),
       .exchanges = {enrollment(
           "vector", kVectorBody,
           json_reply(
               200,
               R"({"bootstrap":"[a]\r\n\tb = \"\u00e9\"\nAuthorization = \"Bearer wka_b\"\n","instance_id":"v"})"))},
       .out = "enrolled web as v; wrote {dir}/v.toml\n",
       .check_dir = [](const fs::path& dir) {
         // The CR LF stays in the file, unlike in environment texts, where it is turned into LF:
         // TOML takes both as a line end, so there is nothing to change.
         EXPECT_EQ(file_text(dir / "v.toml"), "[a]\r\n\tb = \"\u00e9\"\nAuthorization = \"Bearer wka_b\"\n");
       }});
  run_scenarios(rows);
}

// The enrollment token goes to the agent listener: plain HTTP to a host
// beyond loopback is warned about once, before the first request, whether
// the URL was given or derived from the server's. The API token's own
// warning is not given for requests that do not carry it. Nothing listens
// on port 9 of this machine: no traffic leaves it (0.0.0.0 is no loopback
// address, so it warns).
TEST(EnrollScenario, PlainHttpWarning) {
  // The server is optional: nullopt leaves WICKCTL_SERVER unset for that run. The warning is what
  // standard error must begin with, and "" stands for none.
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::optional<std::string> server;
    const char* warning;
  };
  // The table below keeps pointers into this string, so it has to be declared first and stay
  // unchanged while the cases run.
  const std::string warning = "sending the token over plain HTTP to 0.0.0.0\n";
  const std::vector<std::string> base = {"agent", "enroll", "telegraf", "--token", kToken, "--hostname", "web"};
  // Adds to a copy of the common arguments, which hold no --agent-url. The second case passes
  // nothing more and so makes the program derive the URL from the server's.
  auto with = [&](std::vector<std::string> more) {
    std::vector<std::string> args = base;
    args.insert(args.end(), more.begin(), more.end());
    return args;
  };
  // The last case pairs an https listener with a plain http server. It warns of nothing, because
  // the enrollment token goes to the listener and no request goes to the server.
  const Case cases[] = {
      {"a given http:// agent URL", with({"--agent-url", "http://0.0.0.0:9"}), std::nullopt, warning.c_str()},
      {"derived from an http:// server: once", with({}), "http://0.0.0.0:9", warning.c_str()},
      {"before the --reuse probe, once", with({"--agent-url", "http://0.0.0.0:9", "--out", "t.env", "--reuse"}),
       std::nullopt, warning.c_str()},
      {"a loopback agent URL", with({"--agent-url", "http://127.0.0.1:9"}), std::nullopt, ""},
      {"an https:// listener of an http:// server", with({"--agent-url", "https://127.0.0.1:9"}), "http://0.0.0.0:9",
       ""},
  };
  // These runs need no listener: a refused connection is enough, because the warning has to come
  // out before the first attempt.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WickctlRunner wickctl;
    wickctl.set_working_directory(wickctl.dir());
    // The file is written for all cases, though only the one with --reuse reads it. There it
    // provides a token to probe with, so the warning has to precede the probe, and must not be
    // repeated for an enrollment.
    WickctlRunner::write_file(wickctl.dir() / "t.env", "TELEGRAF_CONTROLLER_TOKEN=wkt_old\n");
    // With an API token set, a warning meant for that token would show up in the output if it were
    // given wrongly.
    wickctl.set_env("WICKCTL_TOKEN", "wkt_api");
    if (c.server) wickctl.set_env("WICKCTL_SERVER", *c.server);
    const RunResult r = wickctl.run(c.args);
    EXPECT_EQ(r.status, 1);
    // The text right after the expected warning has to be "error: ", so a warning printed twice
    // fails, and so does one in a case that expects none. The rest of the message depends on the
    // transport and is not compared.
    EXPECT_TRUE(r.err.starts_with(std::string(c.warning) + "error: ")) << r.err;
  }
}

// A reply whose text holds no credential that `--reuse` can read back, or
// one it would read as another token than the agent's, would leave the
// agent without a working token: refused, the earlier --out file kept as
// it was, below a root as with --out.
TEST(EnrollScenario, RepliesWithoutAUsableCredentialKeepTheFile) {
  // The Logstash rows use this body too, since without a CA the two kinds send the same one.
  const char* const kVectorBody = R"({"arch":"x86_64","ca_file":null,"hostname":"web","os":"linux"})";
  const std::string kept_logstash = "GLIMMERWICK_CONFIG_URL=https://h/agent/v1/logstash/wka_working/pipeline.conf\n";
  const std::string kept_vector = "Authorization = \"Bearer wka_working\"\n";
  // The messages come in two families. The "_none" ones mean that no credential was found at all;
  // the others mean that one was found, but --reuse and the agent would read it differently.
  const std::string telegraf_none = "the enrollment response's env has no TELEGRAF_CONTROLLER_TOKEN line with a token";
  const std::string telegraf_other =
      "the enrollment response's env sets TELEGRAF_CONTROLLER_TOKEN twice, quoted or with a '\\' escape, so that "
      "--reuse would present another token than the agent's";
  const std::string logstash_none =
      "the enrollment response's environment has no GLIMMERWICK_CONFIG_URL line with a token";
  const std::string vector_none =
      "the enrollment response's bootstrap has no Authorization = \"Bearer ...\" line with a token";
  const std::string vector_other =
      "the enrollment response's bootstrap gives Vector another Authorization header than the one --reuse reads "
      "from its Authorization = \"Bearer ...\" line";
  const std::string vector_dollar =
      "the enrollment response's bootstrap has a '$' in its token, which Vector reads as an environment variable, "
      "so that --reuse would present another token than the agent's";
  const std::string logstash_url =
      "the enrollment response's environment sets GLIMMERWICK_CONFIG_URL with a '?' or '#', or a '%' in its token, "
      "so that --reuse would present another token than the agent's";
  // Both helpers let the JSON library do the escaping, so a case can give its TOML or URL in plain
  // C++ escapes rather than in JSON inside C++.
  const auto bootstrap = [](const std::string& toml) { return to_json_compact(Json{{"bootstrap", toml}}); };
  const auto logstash_env = [](const std::string& url) {
    return to_json_compact(Json{{"environment", "GLIMMERWICK_CONFIG_URL=" + url + "\n"}, {"settings_block", "S"}});
  };
  // Every reply in this table is delivered with status 200 and valid JSON, so what is refused is
  // its content.
  struct Case {
    const char* what;
    const char* kind;
    std::string reply;
    std::string why;
  };
  const Case cases[] = {
      {"telegraf env without a token line", "telegraf", R"({"env":"A=1\n","instance_id":"i"})", telegraf_none},
      {"telegraf env empty", "telegraf", R"({"env":"","token":"t"})", telegraf_none},
      {"telegraf env with an empty token", "telegraf", R"({"env":"TELEGRAF_CONTROLLER_TOKEN=\nA=1\n"})", telegraf_none},
      {"telegraf env with the token line commented out", "telegraf", R"({"env":"# TELEGRAF_CONTROLLER_TOKEN=t\n"})",
       telegraf_none},
      {"telegraf env with the token quoted", "telegraf", R"({"env":"TELEGRAF_CONTROLLER_TOKEN='wat_q'\n"})",
       telegraf_other},
      {"telegraf env with an empty quoted token", "telegraf", R"({"env":"TELEGRAF_CONTROLLER_TOKEN=''\n"})",
       telegraf_other},
      {"telegraf env with an escape in the token", "telegraf", R"({"env":"TELEGRAF_CONTROLLER_TOKEN=wat\\_e\n"})",
       telegraf_other},
      {"telegraf env setting the token twice", "telegraf",
       R"({"env":"TELEGRAF_CONTROLLER_TOKEN=wat_a\nTELEGRAF_CONTROLLER_TOKEN=wat_b\n"})", telegraf_other},
      {"logstash environment without a URL", "logstash", R"({"environment":"A=1\n","settings_block":"S"})",
       logstash_none},
      {"logstash environment empty", "logstash", R"({"environment":"","settings_block":"S"})", logstash_none},
      {"logstash URL without a token segment", "logstash",
       R"({"environment":"GLIMMERWICK_CONFIG_URL=https://h/agent/v1/logstash/pipeline.conf\n","settings_block":"S"})",
       logstash_none},
      {"logstash URL not ending in pipeline.conf", "logstash",
       R"({"environment":"GLIMMERWICK_CONFIG_URL=https://h/agent/v1/logstash/wka_x\n","settings_block":"S"})",
       logstash_none},
      {"logstash URL set twice", "logstash",
       R"({"environment":"GLIMMERWICK_CONFIG_URL=https://h/wka_a/pipeline.conf\n)"
       R"(GLIMMERWICK_CONFIG_URL=https://h/wka_b/pipeline.conf\n","settings_block":"S"})",
       "the enrollment response's environment sets GLIMMERWICK_CONFIG_URL twice, quoted or with a '\\' escape, so "
       "that --reuse would present another token than the agent's"},
      // The service manager takes the backslash off, --reuse would not.
      {"logstash URL with an escape", "logstash",
       R"({"environment":"GLIMMERWICK_CONFIG_URL=https://h/wka_\\a/pipeline.conf\n","settings_block":"S"})",
       "the enrollment response's environment sets GLIMMERWICK_CONFIG_URL twice, quoted or with a '\\' escape, so "
       "that --reuse would present another token than the agent's"},
      {"vector bootstrap empty", "vector", R"({"bootstrap":""})", vector_none},
      {"vector bootstrap without the header line", "vector", R"({"bootstrap":"[sinks.g]\ntype = \"http\"\n"})",
       vector_none},
      {"vector header line with an empty token", "vector", R"({"bootstrap":"Authorization = \"Bearer \"\n"})",
       vector_none},
      {"vector bootstrap no text", "vector", R"({"bootstrap":7})", "the enrollment response has no bootstrap"},
      // Vector loads the bootstrap as TOML, which these are not.
      {"vector bootstrap with an unclosed table header", "vector",
       bootstrap("Authorization = \"Bearer wka_b\"\n[sinks.g\n"),
       "the enrollment response's bootstrap is not TOML (line 2), so that Vector could not load it"},
      {"vector header line with a second value after it", "vector",
       bootstrap("[h]\nAuthorization = \"Bearer wka_b\" \"x\"\n"),
       "the enrollment response's bootstrap is not TOML (line 2), so that Vector could not load it"},
      {"vector header set twice in one table", "vector",
       bootstrap("Authorization = \"Bearer wka_b\"\nAuthorization = \"Bearer wka_b\"\n"),
       "the enrollment response's bootstrap is not TOML (line 2), so that Vector could not load it"},
      // TOML, but Vector sends another token than the line --reuse reads.
      {"vector header line with a comment after the token", "vector",
       bootstrap("Authorization = \"Bearer wka_b\" # the agent's\n"), vector_other},
      {"vector header line with an escape in the token", "vector",
       bootstrap("Authorization = \"Bearer wka_\\u0062\"\n"), vector_other},
      {"vector header line with an escaped quote ending the token", "vector",
       bootstrap("Authorization = \"Bearer wka_b\\\"\"\n"), vector_other},
      {"vector header line inside a multi-line string", "vector",
       bootstrap("note = \"\"\"\nAuthorization = \"Bearer wka_a\"\n\"\"\"\n[h]\nAuthorization = \"Bearer wka_b\"\n"),
       vector_other},
      {"vector header line only inside a multi-line string", "vector",
       bootstrap("note = '''\nAuthorization = \"Bearer wka_a\"\n'''\n"), vector_other},
      {"vector second table sending another token", "vector",
       bootstrap("[a]\nAuthorization = \"Bearer wka_a\"\n[b]\nauthorization = \"Bearer wka_b\"\n"), vector_other},
      {"vector header that is no text in another table", "vector",
       bootstrap("[a]\nAuthorization = \"Bearer wka_a\"\n[[b]]\nAUTHORIZATION = 1\n"), vector_other},
      // Vector puts environment variables in place of "$NAME" and "${NAME}",
      // and '$' in place of "$$", before it reads the text.
      {"vector token with a variable in braces", "vector", bootstrap("Authorization = \"Bearer wka_${B}\"\n"),
       vector_dollar},
      {"vector token with a bare variable", "vector", bootstrap("[h]\nAuthorization = \"Bearer wka_$B\"\n"),
       vector_dollar},
      {"vector token with an escaped dollar", "vector", bootstrap("Authorization = \"Bearer wka$$b\"\n"),
       vector_dollar},
      // The agent requests the URL as it stands; --reuse sends the token
      // encoded as one path segment.
      {"logstash token segment with a '#'", "logstash",
       logstash_env("https://h/agent/v1/logstash/wka_a#b/pipeline.conf"), logstash_url},
      {"logstash token segment with a '?'", "logstash",
       logstash_env("https://h/agent/v1/logstash/wka_a?b/pipeline.conf"), logstash_url},
      {"logstash token segment with %2F", "logstash",
       logstash_env("https://h/agent/v1/logstash/wka_a%2Fb/pipeline.conf"), logstash_url},
      {"logstash token segment with another escape", "logstash",
       logstash_env("https://h/agent/v1/logstash/wka_%61/pipeline.conf"), logstash_url},
      {"logstash query before the token segment", "logstash",
       logstash_env("https://h/agent/v1/logstash?x=/wka_a/pipeline.conf"), logstash_url},
  };
  std::vector<Scenario> rows;
  for (const Case& c : cases) {
    const std::string kind = c.kind;
    // Each kind starts with a file that holds a credential it can use, in its own format, so that
    // losing it would matter.
    const std::string kept = kind == "telegraf"   ? "TELEGRAF_CONTROLLER_TOKEN=wat_working\n"
                             : kind == "logstash" ? kept_logstash
                                                  : kept_vector;
    // One file name serves all kinds, since the format comes from the kind and not from the name.
    rows.push_back(
        {.name = c.what,
         .args = enroll({c.kind, "--out", "agent.out"}),
         .files = {{"agent.out", kept}},
         .exchanges = {enrollment(c.kind, kind == "telegraf" ? kTelegrafBody : kVectorBody, json_reply(200, c.reply))},
         .err = refused_reply(c.why, "{dir}/agent.out"),
         .status = 1,
         .check_dir = [kept](const fs::path& dir) { EXPECT_EQ(file_text(dir / "agent.out"), kept); }});
  }
  // The same refusal when installing: the settings block could be merged and the group exists, so
  // the missing URL is the reason that nothing changes.
  rows.push_back({.name = "logstash below a root: nothing written",
                  .args = enroll({"logstash", "--root", "root"}),
                  .files = {{"root/etc/group", etc_group("logstash")}, {"root/etc/logstash/logstash.yml", "a: 1\n"}},
                  .exchanges = {enrollment("logstash", kVectorBody,
                                           json_reply(200, R"({"environment":"A=1\n","settings_block":"S: 1\n"})"))},
                  .err = refused_reply(logstash_none),
                  .status = 1,
                  .check_dir = [](const fs::path& dir) {
                    expect_root(dir, {{"etc/logstash/logstash.yml", "a: 1\n", 0644, false}}, {"etc/group"});
                  }});
  // There is no earlier bootstrap and none may appear. The environment file and the drop-in must
  // be missing too, as they would make the service start with a file that is not there.
  rows.push_back({.name = "vector below a root: nothing written",
                  .args = enroll({"vector", "--root", "root"}),
                  .files = {{"root/etc/group", etc_group("vector")}},
                  .exchanges = {enrollment("vector", kVectorBody, json_reply(200, R"({"bootstrap":""})"))},
                  .err = refused_reply(vector_none),
                  .status = 1,
                  .check_dir = [](const fs::path& dir) { expect_root(dir, {}, {"etc/group"}); }});
  run_scenarios(rows);
}

// What each kind of agent keeps in its --out file, holding `token` where
// `--reuse` reads it, and a reply of the listener that gives it `token`.
struct KindTexts {
  // The file is text that --reuse accepts for this kind, except for the glimmerwick-agent, whose
  // file it does not support.
  std::string file;
  // A complete reply with an instance id, so that an enrollment with it succeeds.
  std::string reply;
  // The request body of the enrollment, and the probe's target.
  std::string body;
  // A value of nullopt means that this kind has no probe; the tests use it to leave the kind out
  // or to script no GET for it.
  std::optional<std::string> probe;
};

// For Vector and Logstash the file is the very text the reply carries, so the two are built from
// the same string. For the other two kinds the reply has a bare token, and the file has the line
// the program makes from it. The token is inserted without escaping into a header line or URL
// path, so callers pass letters, digits and '_' only.
KindTexts kind_texts(EnrollKind kind, const std::string& token) {
  const std::string body = R"({"arch":"x86_64","ca_file":null,"hostname":"web","os":"linux"})";
  // The switch has no default and names all the kinds handled; the empty result after it is
  // reached only for a value outside them.
  switch (kind) {
    case EnrollKind::Telegraf:
      return {"TELEGRAF_CONTROLLER_TOKEN=" + token + "\n",
              to_json_compact(Json{{"token", token}, {"instance_id", "i"}}), kTelegrafBody,
              "/agent/v1/telegraf/config"};
    case EnrollKind::Vector:
      return {"Authorization = \"Bearer " + token + "\"\n",
              to_json_compact(Json{{"bootstrap", "Authorization = \"Bearer " + token + "\"\n"}, {"instance_id", "i"}}),
              body, "/agent/v1/vector/config"};
    case EnrollKind::Logstash: {
      // The token is a segment of the path, and the probe's target further down has the same path,
      // though it goes to the listener and not to the host "h".
      const std::string env = "GLIMMERWICK_CONFIG_URL=https://h/agent/v1/logstash/" + token + "/pipeline.conf\n";
      return {env, to_json_compact(Json{{"environment", env}, {"settings_block", "S"}, {"instance_id", "i"}}), body,
              "/agent/v1/logstash/" + token + "/pipeline.conf"};
    }
    case EnrollKind::GlimmerwickAgent:
      return {"GLIMMERWICK_AGENT_TOKEN=" + token + "\n", to_json_compact(Json{{"token", token}, {"instance_id", "i"}}),
              R"({"arch":"x86_64","hostname":"web","os":"linux","version":"1.0.0-rc.6"})", std::nullopt};
  }
  return {};
}

// No message of an enrollment or of its `--reuse` probe shows a token,
// whatever becomes of them: not the enrollment token, not the agent token
// the probe presents (in a header, or as a segment of the Logstash probe's
// path, which a failed request's message shows as "<token>"), not the new
// one of the reply. Every kind `agent enroll` takes, through each outcome
// of the probe and the enrollment; standard output is the table mode's
// line.
TEST(EnrollScenario, NoMessageShowsAToken) {
  // The three tokens have different endings in capitals, which occur nowhere else in the expected
  // output, so a hit in the search below is a token and not a chance match.
  const std::string enrollment_token = "wke_ENROLLSECRET";
  const std::string new_token = "wka_NEWSECRET";
  // The outcomes follow the order of a run: the first three end with the probe, the other three go
  // on to the enrollment after a 401.
  enum class Outcome { kProbeUnreachable, kProbeTooLong, kProbeAnswered, kEnrollmentRefused, kReplyRefused, kEnrolled };
  const std::pair<Outcome, const char*> outcomes[] = {
      {Outcome::kProbeUnreachable, "the probe finds no listener"},
      {Outcome::kProbeTooLong, "the probe's head is past what the transport sends"},
      {Outcome::kProbeAnswered, "the probe is answered: still enrolled"},
      {Outcome::kEnrollmentRefused, "the token is refused, the enrollment too"},
      {Outcome::kReplyRefused, "the token is refused, the reply holds no credential"},
      {Outcome::kEnrolled, "the token is refused, the enrollment written"},
  };
  // A probe that cannot be sent or finds no listener ends with 1, like a refused reply: neither is
  // taken for a 401, so the program does not enroll the host anew on the strength of it.
  const auto expected_status = [](EnrollKind kind, Outcome outcome) {
    // --reuse of a glimmerwick-agent file is a usage error.
    if (kind == EnrollKind::GlimmerwickAgent) return 2;
    switch (outcome) {
      case Outcome::kProbeAnswered:
      case Outcome::kEnrolled:
        return 0;
      case Outcome::kEnrollmentRefused:
        return 3;  // a 409
      default:
        return 1;
    }
  };
  // The kinds come from the enum's own list, so a new kind is tested without a change here, as
  // long as kind_texts() knows it.
  for (EnrollKind kind : ValueEnum<EnrollKind>::values) {
    const std::string name(ValueEnum<EnrollKind>::name(kind));
    const KindTexts new_texts = kind_texts(kind, new_token);
    for (const auto& [outcome, what] : outcomes) {
      SCOPED_TRACE(name + ": " + what);
      // The padding brings the token to 140,013 bytes, past the 131,072 bytes a request head may
      // have, whatever the rest of the head takes up.
      const std::string old_token = "wka_OLDSECRET" + std::string(outcome == Outcome::kProbeTooLong ? 140'000 : 0, 'x');
      const KindTexts old_texts = kind_texts(kind, old_token);
      TestServer listener;
      if (old_texts.probe) {
        // The probe is scripted for the unreachable and oversized outcomes too, although it must
        // not arrive there. The 401 is what makes the last three outcomes go on to the enrollment.
        listener.on("GET", *old_texts.probe, json_reply(outcome == Outcome::kProbeAnswered ? 200 : 401, "{}"));
      }
      // The refused reply has an instance id and none of the members that hold a credential, so it
      // fits all kinds. In the other outcomes the reply with the new token is ready, even where
      // the run must end before asking for it.
      const ScriptedReply enrolled = outcome == Outcome::kEnrollmentRefused ? json_reply(409, R"({"detail":"used"})")
                                     : outcome == Outcome::kReplyRefused    ? json_reply(200, R"({"instance_id":"i"})")
                                                                            : json_reply(200, new_texts.reply);
      listener.on("POST", "/agent/v1/" + name + "/enroll", enrolled);
      WickctlRunner wickctl;
      wickctl.set_working_directory(wickctl.dir());
      wickctl.set_env("WICKCTL_CA_CERT", test_pki().ca.cert().string());
      WickctlRunner::write_file(wickctl.dir() / "agent.out", old_texts.file);
      // Port 9 on loopback has no listener, so the connection is refused at once and the test does
      // not wait for a timeout.
      const std::string agent_url = outcome == Outcome::kProbeUnreachable ? "https://127.0.0.1:9" : listener.url();
      const RunResult r = wickctl.run({"agent", "enroll", name, "--token", enrollment_token, "--agent-url", agent_url,
                                       "--hostname", "web", "--out", "agent.out", "--reuse"});
      const int status = expected_status(kind, outcome);
      // The status is checked before the search: a run that stopped early for another reason would
      // print no token either, and the search would prove nothing.
      EXPECT_EQ(r.status, status) << r.err;
      // All three are looked for in both streams, even where a token was not used in that outcome.
      // On success standard output names the file and the instance id, but not the token.
      for (const std::string& token : {enrollment_token, old_token, new_token}) {
        EXPECT_EQ(r.out.find(token), std::string::npos) << r.out;
        EXPECT_EQ(r.err.find(token), std::string::npos) << r.err;
      }
    }
  }
}

// What `--reuse` presents, it can send: a token whose probe's request head
// would pass what the transport sends (kRequestHeadLimit) is refused when
// the listener gives it, the earlier file kept, and a file holding one
// fails `--reuse` at once, naming the limit, with nothing sent. The
// longest token that fits is written, and its probe reaches the listener
// whole. Every kind `agent enroll` takes whose file holds a token.
TEST(EnrollScenario, TokensTheProbeCannotSendAreRefused) {
  // The numbers are the limit, 128 KiB or 131,072 bytes, and one byte more: the tests go past it
  // by exactly one.
  const std::string too_long =
      "the request head is 131073 bytes, longer than the 131072 bytes the HTTP library "
      "sends whole";
  for (EnrollKind kind : ValueEnum<EnrollKind>::values) {
    const std::string name(ValueEnum<EnrollKind>::name(kind));
    // The glimmerwick-agent has no probe, so there is no head whose size could limit its token.
    if (!kind_texts(kind, "wka_t").probe) continue;  // no file token: no probe
    SCOPED_TRACE(name);
    // One listener serves all runs of a kind. Its address is part of the request head, so the
    // longest token has to be worked out after it has started.
    TestServer listener;
    // The size includes the four characters of "wka_", so it must be at least 4; a smaller one
    // would wrap around in the unsigned subtraction. The filler is a letter that needs no encoding
    // in a header or path, so each one adds a single byte to the head.
    const auto token_of = [](std::size_t size) { return "wka_" + std::string(size - 4, 'w'); };
    // The head is measured with a token of 4 bytes, and the room left is added to those 4. If that
    // head had 200 bytes, the longest token would have 131,072 - 200 + 4 = 130,876 bytes. Using
    // the program's own probe and measuring function keeps this right when a header is added.
    const std::size_t longest =
        kRequestHeadLimit - request_head_size(reuse_probe(kind, token_of(4)), listener.url(), std::nullopt) + 4;
    // The member the refusal names: Telegraf's reply carries the token itself, while the other two
    // hold it inside a longer text.
    const std::string member = kind == EnrollKind::Telegraf ? "token"
                               : kind == EnrollKind::Vector ? "bootstrap"
                                                            : "environment";
    // The pair sits on either side of the limit, differing by one byte of token.
    const KindTexts fits = kind_texts(kind, token_of(longest));
    const KindTexts past = kind_texts(kind, token_of(longest + 1));
    const std::string reply_for_telegraf = to_json_compact(Json{{"token", token_of(longest)}, {"instance_id", "i"}});
    // Runs the program once in a directory of its own. The handlers are set again for each run,
    // since the enrollment's reply changes. The GET is scripted for the token that fits alone, as
    // a longer one must not reach the listener.
    const auto run = [&](const std::string& file, const std::string& reply, bool reuse) {
      listener.on("POST", "/agent/v1/" + name + "/enroll", json_reply(200, reply));
      listener.on("GET", *fits.probe, json_reply(200, "{}"));
      WickctlRunner wickctl;
      wickctl.set_working_directory(wickctl.dir());
      wickctl.set_env("WICKCTL_CA_CERT", test_pki().ca.cert().string());
      WickctlRunner::write_file(wickctl.dir() / "agent.out", file);
      std::vector<std::string> args = {"agent",        "enroll",     name,  "--token", kToken,     "--agent-url",
                                       listener.url(), "--hostname", "web", "--out",   "agent.out"};
      if (reuse) args.emplace_back("--reuse");
      struct Ran {
        RunResult result;
        std::string file;
        std::string path;
      };
      // The order of these initializers matters: a braced list is evaluated from left to right, so
      // the file is read after the program has run. It has to be read here, because the runner and
      // its directory belong to this function.
      return Ran{wickctl.run(args), WickctlRunner::read_file(wickctl.dir() / "agent.out"),
                 (wickctl.dir() / "agent.out").string()};
    };
    {
      SCOPED_TRACE("the longest token is written, and its probe sent whole");
      // The first run goes without --reuse, so that "OLD" is replaced by what the reply holds.
      const auto [enrolled, written, path] =
          run("OLD", kind == EnrollKind::Telegraf ? reply_for_telegraf : fits.reply, false);
      EXPECT_EQ(enrolled.status, 0) << enrolled.err;
      EXPECT_NE(written.find(token_of(longest)), std::string::npos);
      // The listener has already recorded the enrollment, so the probe is counted from here on.
      const std::size_t before = listener.requests().size();
      // The second run gets the file the first one wrote, so the text makes the full round from
      // reply to file to probe. An enrollment by mistake would receive "{}" and fail.
      const auto [probed, kept, kept_path] = run(written, "{}", true);
      EXPECT_EQ(probed.status, 0) << probed.err;
      EXPECT_EQ(probed.out.find("web is still enrolled; kept "), 0u) << probed.out;
      const auto requests = listener.requests();
      // Exactly one more request means a probe and no enrollment after it.
      ASSERT_EQ(requests.size(), before + 1);
      EXPECT_EQ(requests.back().target, *fits.probe);
      // The head fills the limit to the byte, which shows both that nothing was cut off and that
      // the computed length is the longest possible.
      EXPECT_EQ(requests.back().head_size, kRequestHeadLimit);
    }
    {
      SCOPED_TRACE("a token one byte longer is refused");
      const std::string reply = kind == EnrollKind::Telegraf
                                    ? to_json_compact(Json{{"token", token_of(longest + 1)}, {"instance_id", "i"}})
                                    : past.reply;
      const auto [refused, kept, path] = run("OLD", reply, false);
      EXPECT_EQ(refused.status, 1);
      // A bare token gives "token is too long for the --reuse probe", a text around it "bootstrap
      // holds a token too long for the --reuse probe".
      const std::string what = member == "token" ? "token is" : member + " holds a token";
      EXPECT_EQ(
          refused.err,
          refused_reply("the enrollment response's " + what + " too long for the --reuse probe: " + too_long, path));
      EXPECT_EQ(kept, "OLD");
    }
    {
      SCOPED_TRACE("a file holding a token one byte longer fails --reuse at once");
      const std::size_t before = listener.requests().size();
      // The reply "{}" plays no part here: the run has to end before any enrollment.
      const auto [failed, kept, path] = run(past.file, "{}", true);
      EXPECT_EQ(failed.status, 1);
      // In the Logstash probe the token is part of the path, and the message would repeat all of
      // it, so "<token>" stands in its place. The other targets hold no token and are shown as
      // they are.
      const std::string shown = kind == EnrollKind::Logstash ? "/agent/v1/logstash/<token>/pipeline.conf" : *past.probe;
      EXPECT_EQ(failed.err, "error: GET " + listener.url() + shown + ": " + too_long + "\n");
      // Neither the probe nor an enrollment may have been sent. A probe that cannot be sent says
      // nothing about whether the token still works, so the host is not registered again.
      EXPECT_EQ(listener.requests().size(), before);
      EXPECT_EQ(kept, past.file);
    }
  }
}

// The agent fetches its pipeline from the config URL with the token in its
// path: a URL it cannot fetch from (no http:// or https://, no host, a port
// no connection takes, a host that is no name or address, or dots alone,
// user information curl ends at its first '@', a label past 63
// characters) or whose token is no segment of the path curl requests would
// leave it without a pipeline, and `--reuse` would present a token the
// agent never does. Refused, the earlier file kept, the refusal naming what
// is wrong.
TEST(EnrollScenario, LogstashConfigUrlsTheAgentCannotFetchAreRefused) {
  // The earlier file holds a working URL. It also serves as a good reply at the end of the test,
  // where a host with an unusable file enrolls anew.
  const std::string kept = "GLIMMERWICK_CONFIG_URL=https://h/agent/v1/logstash/wka_working/pipeline.conf\n";
  const std::string no_token = "the enrollment response's environment has no GLIMMERWICK_CONFIG_URL line with a token";
  // Wraps the reason in the common frame: "without a host" becomes "sets GLIMMERWICK_CONFIG_URL to
  // a URL without a host, which the agent cannot fetch its pipeline from".
  const auto unfetchable = [](const std::string& why) {
    return "the enrollment response's environment sets GLIMMERWICK_CONFIG_URL to a URL " + why +
           ", which the agent cannot fetch its pipeline from";
  };
  const std::string not_absolute = unfetchable("that does not begin http:// or https://");
  const std::string no_host = unfetchable("without a host");
  const std::string bad_port = unfetchable("whose port is not one from 1 to 65535");
  const std::string bad_host = unfetchable("whose host is no name or IPv6 address in brackets");
  const std::string dots = unfetchable("whose host is dots alone, which names no address");
  const std::string second_at = unfetchable("whose user information holds a second '@'");
  const std::string after_ending =
      "the enrollment response's environment sets GLIMMERWICK_CONFIG_URL with a '?' or '#' after its "
      "/pipeline.conf, while --reuse reads the token only from a URL that ends in /pipeline.conf";
  // Each URL has one fault, and wka_tok appears in all of them, so a search for something that
  // looks like a token would wrongly accept them. Port 65536 is the first past the range and 0 the
  // one below it. "%2E%2e" is a host of two escaped dots, so the host is decoded before it is
  // judged. With "/pipeline.conf/.." the last segment is taken away again, and the path no longer
  // ends where the token is looked for.
  const std::pair<const char*, std::string> cases[] = {
      // The token as the host name: the path holds no token.
      {"https://wka_tok/pipeline.conf", no_token},
      {"http://wka_tok:8444/pipeline.conf", no_token},
      {"https://wka_tok./pipeline.conf", no_token},
      // No scheme, or no host after it.
      {"wka_tok/pipeline.conf", not_absolute},
      {"h/agent/v1/logstash/wka_tok/pipeline.conf", not_absolute},
      {"//h/agent/v1/logstash/wka_tok/pipeline.conf", not_absolute},
      {"/agent/v1/logstash/wka_tok/pipeline.conf", not_absolute},
      {"https:h/agent/v1/logstash/wka_tok/pipeline.conf", not_absolute},
      {"https:/h/agent/v1/logstash/wka_tok/pipeline.conf", not_absolute},
      {"https:///agent/v1/logstash/wka_tok/pipeline.conf", no_host},
      {"https://:8444/agent/v1/logstash/wka_tok/pipeline.conf", no_host},
      {"https://user@/agent/v1/logstash/wka_tok/pipeline.conf", no_host},
      // Schemes the agent does not fetch its pipeline with.
      {"file:///etc/logstash/wka_tok/pipeline.conf", not_absolute},
      {"file://h/etc/logstash/wka_tok/pipeline.conf", not_absolute},
      {"ftp://h/agent/v1/logstash/wka_tok/pipeline.conf", not_absolute},
      {"httpx://h/agent/v1/logstash/wka_tok/pipeline.conf", not_absolute},
      // Ports no connection takes.
      {"https://h:99999/agent/v1/logstash/wka_tok/pipeline.conf", bad_port},
      {"https://h:65536/agent/v1/logstash/wka_tok/pipeline.conf", bad_port},
      {"https://h:0/agent/v1/logstash/wka_tok/pipeline.conf", bad_port},
      {"https://h:84x4/agent/v1/logstash/wka_tok/pipeline.conf", bad_port},
      // Hosts that are no name or address.
      {"https://[::1/agent/v1/logstash/wka_tok/pipeline.conf", bad_host},
      {"https://[::1:8444/agent/v1/logstash/wka_tok/pipeline.conf", bad_host},
      {"https://[::g]/agent/v1/logstash/wka_tok/pipeline.conf", bad_host},
      {"https://h*st/agent/v1/logstash/wka_tok/pipeline.conf", bad_host},
      {"https://h%2Fx/agent/v1/logstash/wka_tok/pipeline.conf", bad_host},
      {"https://[fe80::1%]/agent/v1/logstash/wka_tok/pipeline.conf", bad_host},
      {"https://./agent/v1/logstash/wka_tok/pipeline.conf", dots},
      {"https://u@..:8444/agent/v1/logstash/wka_tok/pipeline.conf", dots},
      {"https://%2E%2e/agent/v1/logstash/wka_tok/pipeline.conf", dots},
      // curl ends the user information at its first '@', other readers at
      // the last.
      {"https://u@v@h/agent/v1/logstash/wka_tok/pipeline.conf", second_at},
      {"https://u:p@@h/agent/v1/logstash/wka_tok/pipeline.conf", second_at},
      // The token in no segment of the path curl requests.
      {"https://h/agent/v1/logstash/wka_tok/pipeline.conf/..", no_token},
      {"https://h/agent/v1/logstash/wka_tok/%2e/pipeline.conf", no_token},
  };
  std::vector<Scenario> rows;
  // A label no name lookup takes.
  const std::string long_label =
      "https://" + std::string(300, 'a') + ".example/agent/v1/logstash/wka_tok/pipeline.conf";
  // DNS allows 63 characters in a label. The row stands apart from the table because its URL is
  // built at run time, and its title is a short text instead of 300 letters.
  rows.push_back(
      {.name = "a host label of 300 letters",
       .args = enroll({"logstash", "--out", "l.env"}),
       .files = {{"l.env", kept}},
       .exchanges = {enrollment(
           "logstash", kLogstashNoCa,
           json_reply(200, to_json_compact(Json{{"environment", "GLIMMERWICK_CONFIG_URL=" + long_label + "\n"},
                                                {"settings_block", "S"}})))},
       .err = refused_reply(unfetchable("whose host has a label longer than 63 characters, which no name lookup takes"),
                            "{dir}/l.env"),
       .status = 1,
       .check_dir = [kept](const fs::path& dir) { EXPECT_EQ(file_text(dir / "l.env"), kept); }});
  // A query or fragment after the ending --reuse looks for: the agent
  // fetches from the URL, so it is written, with a note that --reuse finds
  // no token there; an enrollment run with --reuse, which would enroll the
  // host anew at every later run, refuses it.
  for (const char* url : {"https://h/agent/v1/logstash/wka_tok/pipeline.conf?x=1",
                          "https://h/agent/v1/logstash/wka_tok/./pipeline.conf#top"}) {
    // The file must hold the URL exactly as it came: the "/./" in the second one is resolved when
    // judging it, not when writing it.
    const std::string env = "GLIMMERWICK_CONFIG_URL=" + std::string(url) + "\n";
    const std::string reply =
        to_json_compact(Json{{"environment", env}, {"settings_block", "S"}, {"instance_id", "l"}});
    // The note goes to standard error while the run succeeds, and the earlier file is replaced.
    rows.push_back({.name = std::string(url) + " is written with a note",
                    .args = enroll({"logstash", "--out", "l.env"}),
                    .files = {{"l.env", kept}},
                    .exchanges = {enrollment("logstash", kLogstashNoCa, json_reply(200, reply))},
                    .out = "enrolled web as l; wrote {dir}/l.env\n",
                    .err = "note: the enrollment response's environment sets GLIMMERWICK_CONFIG_URL with a '?' or '#' "
                           "after its /pipeline.conf, where --reuse does not read the token: a later run with --reuse "
                           "enrolls the host anew\n",
                    .check_dir = [env](const fs::path& dir) { EXPECT_EQ(file_text(dir / "l.env"), env); }});
    // There is no earlier file, so --reuse goes straight to the enrollment without a probe, and
    // the reply is then judged by whether a later --reuse could read it.
    rows.push_back({.name = std::string(url) + " with --reuse",
                    .args = enroll({"logstash", "--out", "l.env", "--reuse"}),
                    .exchanges = {enrollment("logstash", kLogstashNoCa, json_reply(200, reply))},
                    .err = refused_reply(after_ending),
                    .status = 1,
                    .check_dir = [](const fs::path& dir) { EXPECT_FALSE(fs::exists(dir / "l.env")); }});
  }
  // The replies have no instance id; since a missing one is accepted, it cannot be the cause of
  // these refusals.
  for (const auto& [url, why] : cases) {
    rows.push_back(
        {.name = url,
         .args = enroll({"logstash", "--out", "l.env"}),
         .files = {{"l.env", kept}},
         .exchanges = {enrollment(
             "logstash", kLogstashNoCa,
             json_reply(200, to_json_compact(Json{{"environment", "GLIMMERWICK_CONFIG_URL=" + std::string(url) + "\n"},
                                                  {"settings_block", "S"}})))},
         .err = refused_reply(why, "{dir}/l.env"),
         .status = 1,
         .check_dir = [kept](const fs::path& dir) { EXPECT_EQ(file_text(dir / "l.env"), kept); }});
  }
  // What an agent fetches from: http or https in any case, a name or an
  // address, a port or none, user information. Plain HTTP beyond loopback
  // is warned about, as the program warns of its own requests: the agent
  // sends its token there.
  const std::pair<const char*, const char*> accepted[] = {
      {"https://h/agent/v1/logstash/wka_tok/pipeline.conf", ""},
      {"HTTPS://Listener.Example:8444/agent/v1/logstash/wka_tok/pipeline.conf", ""},
      {"https://[::1]:8444/wka_tok/pipeline.conf", ""},
      {"https://u:p@10.0.0.5:1/x/wka_tok/pipeline.conf", ""},
      {"https://h:65535/wka_tok/pipeline.conf", ""},
      {"http://127.0.0.1:8444/agent/v1/logstash/wka_tok/pipeline.conf", ""},
      {"http://10.0.0.5:8444/agent/v1/logstash/wka_tok/pipeline.conf",
       "sending the token over plain HTTP to 10.0.0.5\n"},
      // A zone as RFC 6874 writes it, an escaped host, leading zeros in
      // the port, an escaped '@': curl fetches from each.
      {"https://[fe80::1%25eth0]:8444/agent/v1/logstash/wka_tok/pipeline.conf", ""},
      {"https://listener%2Eexample/agent/v1/logstash/wka_tok/pipeline.conf", ""},
      {"https://h:08444/agent/v1/logstash/wka_tok/pipeline.conf", ""},
      {"https://u%40v:p@h/agent/v1/logstash/wka_tok/pipeline.conf", ""},
      // "." and ".." segments, which curl resolves before it sends the
      // path.
      {"https://h/agent/v1/logstash/wka_tok/./pipeline.conf", ""},
      {"https://h/agent/v1/logstash/wka_tok/wka_x/../pipeline.conf", ""},
      {"https://h/../agent/v1/logstash/wka_tok/pipeline.conf", ""},
      {"https://h.aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa/wka_tok/pipeline.conf", ""},
  };
  // The warning is the whole of standard error, so a URL with "" beside it must pass without a
  // remark. In "wka_tok/wka_x/../pipeline.conf" the segment wka_x is removed by the "..", which
  // leaves wka_tok as the token.
  for (const auto& [url, warning] : accepted) {
    // The text is compared with the file unchanged: upper case in the scheme, escapes and leading
    // zeros are accepted, not tidied up.
    const std::string env = "GLIMMERWICK_CONFIG_URL=" + std::string(url) + "\n";
    rows.push_back({.name = std::string(url) + " is written",
                    .args = enroll({"logstash", "--out", "l.env"}),
                    .files = {{"l.env", kept}},
                    .exchanges = {enrollment(
                        "logstash", kLogstashNoCa,
                        json_reply(200, to_json_compact(Json{
                                            {"environment", env}, {"settings_block", "S"}, {"instance_id", "l"}})))},
                    .out = "enrolled web as l; wrote {dir}/l.env\n",
                    .err = warning,
                    .check_dir = [env](const fs::path& dir) { EXPECT_EQ(file_text(dir / "l.env"), env); }});
  }
  // A file an earlier enrollment wrote with such a URL holds no token the
  // agent presents: `--reuse` enrolls anew instead of keeping it.
  rows.push_back({.name = "--reuse of a file whose token is the host name enrolls anew",
                  .args = enroll({"logstash", "--out", "l.env", "--reuse"}),
                  .files = {{"l.env", "GLIMMERWICK_CONFIG_URL=https://wka_tok/pipeline.conf\n"}},
                  .exchanges = {enrollment(
                      "logstash", kLogstashNoCa,
                      json_reply(200, to_json_compact(Json{
                                          {"environment", kept}, {"settings_block", "S"}, {"instance_id", "l"}})))},
                  .out = "enrolled web as l; wrote {dir}/l.env\n",
                  .check_dir = [kept](const fs::path& dir) { EXPECT_EQ(file_text(dir / "l.env"), kept); }});
  run_scenarios(rows);
}

// A line at which a shell that sources the file stops (a variable bash
// holds read-only, which ends bash as /bin/sh) leaves the agent without the
// lines after it; one of bash's integer variables set to other than a
// whole number is evaluated as arithmetic, which may stop the shell, set
// another variable or run a command, and one past 64 bits wraps; and a
// trace's prompt that holds what a shell expands ('$', '`', an octal
// escape) runs it before each command of an init script traced with
// `sh -x`: refused, the earlier file kept. A variable a shell keeps for
// itself but reads on from (SHLVL, SECONDS, a negative SRANDOM, ...), a
// prompt escape that only prints, and a value every reader reads alike
// (backslashes outside quotes and within double quotes, tabs) are
// written: every shell reads the file to its end, and the service manager
// gives the agent the line as written.
TEST(EnrollScenario, EnvironmentLinesAShellStopsAtAreRefused) {
  std::vector<Scenario> rows;
  const auto refused = [&](const std::string& line, const std::string& why) {
    const std::string env = "TELEGRAF_CONTROLLER_TOKEN=wat_1\n" + line + "\n";
    rows.push_back(
        {.name = "telegraf env line " + line,
         .args = enroll({"telegraf", "--out", "t.env"}),
         .files = {{"t.env", "OLD"}},
         .exchanges = {enrollment("telegraf", kTelegrafBody, json_reply(200, to_json_compact(Json{{"env", env}})))},
         .err = refusal("env", "line 2 " + why, "{dir}/t.env"),
         .status = 1,
         .check_dir = [](const fs::path& dir) { EXPECT_EQ(file_text(dir / "t.env"), "OLD"); }});
  };
  // The names come from the program's own list, so a name added there is tested here at once. What
  // this cannot show is that a name is missing from the list.
  for (std::string_view name : kReadOnlyShellVariables) {
    refused(std::string(name) + "=1",
            "sets " + std::string(name) + ", read-only in bash, which as /bin/sh stops there");
  }
  for (std::string_view name : kIntegerShellVariables) {
    // OPTIND has a smaller range than the other integer variables: up to 2147483647, the largest
    // 32-bit signed number, and nothing negative.
    const bool optind = name == "OPTIND";
    const std::string bound = optind ? " up to 2147483647" : " within -9223372036854775807 and 9223372036854775807";
    // Each value is one way to be other than a plain number: a name, digits with a letter, a
    // leading zero (which a shell's arithmetic takes for octal), nothing at all, a subscript with
    // a command in it, a signed zero, a plus sign, and more digits than 64 bits hold. The quotes
    // around two of them do not help, as the shell has removed them by the time it evaluates the
    // value.
    std::vector<std::string> values = {"x", "1x", "01", "''", "'x[$(id)]'", "-0", "+1", "99999999999999999999"};
    // These lie just outside the range of OPTIND; the other variables accept both, so they are
    // added for this name alone.
    if (optind) values.insert(values.end(), {"-1", "2147483648"});
    // One step past either end of the range. The lower one, -9223372036854775808, would fit in 64
    // bits, but the accepted range is symmetrical and leaves it out.
    if (!optind) values.insert(values.end(), {"9223372036854775808", "-9223372036854775808"});
    for (const std::string& value : values) {
      refused(std::string(name) + "=" + value,
              "sets " + std::string(name) + " to other than a whole number without leading zeros" + bound +
                  ", which a shell may stop at, run a command from or read as another number");
    }
  }
  for (const char* value :
       {"'$(id)'", "'`id`'", "'\\044(id)'", "'\\140id\\140'", "'$((A=1))'", "'+\\1'", "'\\\\\\0'", "\\\\044"}) {
    // Octal 044 is '$' and 140 is '`', so those escapes become expansions once the prompt is
    // decoded. In '\\\0' the first two backslashes form a pair and the third starts an octal
    // escape. The last value has no quotes: the shell turns its two backslashes into one, and \044
    // remains. The same characters in single quotes keep both backslashes, and that line is among
    // the accepted ones below.
    refused(std::string("PS4=") + value,
            "sets PS4 to a value holding '$', '`' or '\\' before an octal digit, which a shell tracing its commands "
            "expands before each, running what it names");
  }
  rows.push_back(
      {.name = "logstash environment setting SHELLOPTS",
       .args = enroll({"logstash", "--out", "l.env"}),
       .exchanges = {enrollment(
           "logstash", kLogstashNoCa,
           json_reply(200, R"({"environment":"SHELLOPTS=x\nGLIMMERWICK_CONFIG_URL=https://h/wka_1/pipeline.conf\n",)"
                           R"("settings_block":"S"})"))},
       .err = refusal("environment", "line 1 sets SHELLOPTS, read-only in bash, which as /bin/sh stops there"),
       .status = 1,
       .check_dir = [](const fs::path& dir) { EXPECT_FALSE(fs::exists(dir / "l.env")); }});
  // Variables a shell sets anew or keeps unexported: each shell reads on
  // past them, and the token arrives.
  for (const char* line : {"SHLVL=1",
                           "COMP_WORDBREAKS=x",
                           "SECONDS=1",
                           "LINENO=1",
                           "_=1",
                           "BASH_ENV=x",
                           "BASH_XTRACEFD=1",
                           "BASH_COMPAT=x",
                           "GROUPS=1",
                           "PIPESTATUS=1",
                           "EPOCHSECONDS=1",
                           "FUNCNAME=x",
                           "DIRSTACK=x",
                           "OPTIND=1",
                           "RANDOM=0",
                           "SRANDOM=2147483647",
                           "HISTCMD='7'",
                           "BASHPID=1",
                           "RANDOM=2147483648",
                           "BASHPID=2147483648",
                           "HISTCMD=-1",
                           "SRANDOM='-1'",
                           "SRANDOM=9223372036854775807",
                           "RANDOM=-9223372036854775807",
                           "PS4='+ '",
                           "PS4=x",
                           "PS4='+\\t \\w '",
                           "PS4='\\\\044'",
                           "BASH_ENV=\"a\\b\"",
                           "A=a\\b\\;c\\ d\\$e",
                           "A=\\~",
                           "A=\"a\tb\"\t",
                           "A='a\tb' ",
                           "A=a\\\tb\t"}) {
    // The same frame as for the refused lines, with the token first. Values that OPTIND may not
    // have, such as RANDOM=2147483648 or HISTCMD=-1, pass for the other variables, and so does a
    // number in quotes.
    const std::string env = "TELEGRAF_CONTROLLER_TOKEN=wat_1\n" + std::string(line) + "\n";
    // The file has to equal the reply's text, with backslashes, tabs and trailing blanks
    // untouched. The replies carry no instance id, which is why the printed line has a gap after
    // "as".
    rows.push_back(
        {.name = std::string("telegraf env line ") + line + " is written",
         .args = enroll({"telegraf", "--out", "t.env"}),
         .files = {{"t.env", "OLD"}},
         .exchanges = {enrollment("telegraf", kTelegrafBody, json_reply(200, to_json_compact(Json{{"env", env}})))},
         .out = "enrolled web as ; wrote {dir}/t.env\n",
         .check_dir = [env](const fs::path& dir) { EXPECT_EQ(file_text(dir / "t.env"), env); }});
  }
  run_scenarios(rows);
}

// A line past a service manager's limit is dropped: refused, the earlier
// file kept.
TEST(EnrollScenario, EnvironmentLinesPastTheLimitAreRefused) {
  std::vector<Scenario> rows;
  // The longest line written is 131,071 bytes, its line feed not counted:
  // the kernel starts no program with an environment string of 131,072
  // bytes or more, its closing NUL counted.
  const std::string name = "TELEGRAF_CONTROLLER_TOKEN=";
  // The name with its '=' takes 26 bytes, so 131,045 letters fill the line to exactly 131,071
  // bytes. The rows below add one more 'w' to go past the limit.
  const std::string longest(131'071 - name.size(), 'w');
  const std::string too_long =
      "is longer than 131071 bytes, past what the kernel passes to a program as one environment variable";
  // The reply has a bare token, so the limit is applied to the line the program would build from
  // it: a token of 131,046 bytes is refused because of the 26 bytes in front of it. The message
  // names the member and no line number.
  rows.push_back(
      {.name = "a token one byte past the longest line",
       .args = enroll({"telegraf", "--out", "t.env"}),
       .files = {{"t.env", "OLD"}},
       .exchanges = {enrollment("telegraf", kTelegrafBody, json_reply(200, R"({"token":")" + longest + "w\"}"))},
       .err = refusal("token", too_long, "{dir}/t.env"),
       .status = 1,
       .check_dir = [](const fs::path& dir) { EXPECT_EQ(file_text(dir / "t.env"), "OLD"); }});
  // The same line as ready text. It ends in a line feed, which is not counted; the line is too
  // long without it. The message is the one about the line and not the one about the --reuse
  // probe, which a token of this size would exceed as well, so the line check comes first.
  rows.push_back({.name = "an env line one byte past the longest line",
                  .args = enroll({"telegraf", "--out", "t.env"}),
                  .files = {{"t.env", "OLD"}},
                  .exchanges = {enrollment("telegraf", kTelegrafBody,
                                           json_reply(200, R"({"env":")" + name + longest + "w\\n\"}"))},
                  .err = refusal("env", "line 1 " + too_long, "{dir}/t.env"),
                  .status = 1,
                  .check_dir = [](const fs::path& dir) { EXPECT_EQ(file_text(dir / "t.env"), "OLD"); }});
  // The name is shorter here, 24 bytes with its '=', so the first token that is too long has
  // 131,071 - 24 + 1 = 131,048 bytes.
  const std::string agent_token(131'071 - std::string("GLIMMERWICK_AGENT_TOKEN=").size() + 1, 'w');
  // This kind has no probe that would limit its token, so the length of the line is the bound that
  // applies.
  rows.push_back({.name = "a glimmerwick-agent token one byte past the longest line",
                  .args = enroll({"glimmerwick-agent", "--out", "g.env"}),
                  .exchanges = {enrollment("glimmerwick-agent",
                                           R"({"arch":"x86_64","hostname":"web","os":"linux","version":"1.0.0-rc.6"})",
                                           json_reply(200, R"({"token":")" + agent_token + "\"}"))},
                  .err = refusal("token", too_long),
                  .status = 1,
                  .check_dir = [](const fs::path& dir) { EXPECT_FALSE(fs::exists(dir / "g.env")); }});
  // A line of the longest length is written; a token that long is not
  // (its --reuse probe could not be sent), but any other variable's line.
  const std::string other_line = "LONG=" + std::string(131'071 - 5, 'w');
  // The long line comes second, behind a short token, so that the credential check and the size of
  // the probe are satisfied and the line's length alone is tested. "LONG=" takes 5 bytes and the
  // letters the other 131,066.
  const std::string env = "TELEGRAF_CONTROLLER_TOKEN=wat_1\n" + other_line + "\n";
  // Together with the refused rows this pins the limit from both sides: 131,071 bytes are written
  // in full, one byte more is refused.
  rows.push_back(
      {.name = "a line of the longest length is written",
       .args = enroll({"telegraf", "--out", "t.env"}),
       .exchanges = {enrollment("telegraf", kTelegrafBody, json_reply(200, to_json_compact(Json{{"env", env}})))},
       .out = "enrolled web as ; wrote {dir}/t.env\n",
       .check_dir = [env](const fs::path& dir) { EXPECT_EQ(file_text(dir / "t.env"), env); }});
  run_scenarios(rows);
}

}  // namespace
}  // namespace wick
