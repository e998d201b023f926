// Text from a server or a MIB file that would act on a terminal (colour,
// clear screen, a bell, a carriage return that rewrites the line, a
// backspace, DEL, the 8-bit CSI) is printed escaped in every kind of output:
// tables, detail blocks, error lines, the login line and the mib table. In
// JSON it is escaped as JSON escapes it.
#include <gtest/gtest.h>

#include "api/testing/hostile_values.h"
#include "api/testing/scenario.h"
#include "core/json_text.h"

namespace wick {
namespace {

// ESC [2J, BEL, CR, BS, DEL and U+009B, as a JSON string's content, raw,
// and as printed (30 characters).
const std::string kHostileJson = R"(A\u001b[2J\u0007\rB\b\u007f\u009bZ)";
const std::string kHostile = "A\x1b[2J\a\rB\b\x7f\xc2\x9bZ";
const std::string kShown = R"(A\x1b[2J\x07\rB\x08\x7f\u009bZ)";

std::string spaces(std::size_t n) { return std::string(n, ' '); }

TEST(HostileTextScenario, TablesAndDetailBlocks) {
  run_scenarios({
      {.name = "a table cell (hosts)",
       .args = {"hosts"},
       .exchanges = {{.target = "/api/v1/hosts?limit=1000",
                      .reply = json_reply(200, R"({"items": [{"name": ")" + kHostileJson + R"(", "kind": "vm"}]})")}},
       .out = "NAME" + spaces(28) + "KIND  OWNER  LAST SEEN  LABELS\n" + kShown + "  vm    -      -          -\n"},
      {.name = "a line feed in a cell is escaped too: no row is made up",
       .args = {"hosts"},
       .exchanges = {{.target = "/api/v1/hosts?limit=1000",
                      .reply = json_reply(200, R"({"items": [{"name": "a\nb  vm"}]})")}},
       .out = "NAME      KIND  OWNER  LAST SEEN  LABELS\na\\nb  vm  -     -      -          -\n"},
      {.name = "a detail block (host show)",
       .args = {"host", "show", "h"},
       .exchanges = {{.target = "/api/v1/hosts/h",
                      .reply = json_reply(200, R"({"name": "h", "kind": "vm", "owner": ")" + kHostileJson + R"("})")},
                     {.target = "/api/v1/spec/revisions/latest/files?matches_host=h",
                      .reply = json_reply(200, R"({"items": []})")}},
       .out = "name:      h\n"
              "kind:      vm\n"
              "owner:     " +
              kShown +
              "\n"
              "last seen: -\n"
              "\n"
              "labels:\n"
              "  KEY  VALUE  SOURCE  EFFECTIVE\n"
              "\n"
              "agents:\n"
              "  HOST  KIND  VERSION  HEALTH  SYNC  DESIRED  APPLIED  FLAGS\n"
              "\n"
              "matching spec objects:\n"
              "  PATH  KIND  AGENT KIND  PRECEDENCE\n"},
      {.name = "a change set's detail block, its diagnostics and its title (changeset show)",
       .args = {"changeset", "show", "12"},
       .exchanges = {{.target = "/api/v1/change-sets/12",
                      .reply = json_reply(200, R"({"number": 12, "title": ")" + kHostileJson +
                                                   R"(", "state": "open", "validation": {"diagnostics": [)"
                                                   R"({"level": "syntax", "severity": "error", "code": "spec.x",)"
                                                   R"( "message": ")" +
                                                   kHostileJson + R"("}]}})")},
                     {.target = "/api/v1/change-sets/12/reviews", .reply = json_reply(200, R"({"items": []})")}},
       .out = "change set:   CS-12 " + kShown +
              "\n"
              "state:        open\n"
              "external ref: -\n"
              "author:       -\n"
              "base:         rnull\n"
              "files:        -\n"
              "validated:    -\n"
              "approved:     -\n"
              "link:         {server}/change-sets/12\n"
              "\n"
              "validation:\n"
              "  error [syntax] " +
              kShown + " (spec.x)\n"},
      {.name = "JSON keeps the reply's text, C0 and C1 controls as JSON escapes",
       .args = {"-o", "json", "host", "show", "h"},
       .exchanges = {{.target = "/api/v1/hosts/h", .reply = json_reply(200, R"({"name": ")" + kHostileJson + R"("})")},
                     {.target = "/api/v1/spec/revisions/latest/files?matches_host=h", .reply = json_reply(200, "[]")}},
       .out = "{\n  \"files\": [],\n  \"host\": {\n    \"name\": \"A\\u001b[2J\\u0007\\rB\\b\x7f\\u009bZ\"\n  }\n}\n"},
  });
}

// A value that is one line stays one: a line feed from the server is shown
// as `\n`, so the server cannot print a line that looks like the program's
// own "error:". Detail blocks, one-line results and the note on standard
// error alike.
TEST(HostileTextScenario, OneLineValues) {
  std::vector<Scenario> rows;
  for (const HostileValue& v : hostile_values()) {
    const std::string json = json_string_literal(v.raw);
    rows.push_back({.name = "host show name: " + v.name,
                    .args = {"host", "show", "h"},
                    .exchanges = {{.target = "/api/v1/hosts/h",
                                   .reply = json_reply(200, R"({"kind": "vm", "name": )" + json + "}")},
                                  {.target = "/api/v1/spec/revisions/latest/files?matches_host=h",
                                   .reply = json_reply(200, R"({"items": []})")}},
                    .out = "name:      " + v.shown +
                           "\nkind:      vm\nowner:     -\nlast seen: -\n\nlabels:\n"
                           "  KEY  VALUE  SOURCE  EFFECTIVE\n\nagents:\n"
                           "  HOST  KIND  VERSION  HEALTH  SYNC  DESIRED  APPLIED  FLAGS\n\nmatching spec objects:\n"
                           "  PATH  KIND  AGENT KIND  PRECEDENCE\n"});
    rows.push_back({.name = "rollout start: " + v.name,
                    .args = {"rollout", "start", "vector", "--to", "5"},
                    .exchanges = {{.method = "POST",
                                   .target = "/api/v1/rollouts",
                                   .json_body = R"({"agent_kind":"vector","policy":null,"to_revision":5})",
                                   .reply = json_reply(201, R"({"number": 3, "from_revision": 4, "to_revision": 5,)"
                                                            R"( "agent_kind": )" +
                                                                json + "}")}},
                    .out = "started RO-3 (" + v.shown + ") r4 \u2192 r5\n"});
    rows.push_back({.name = "rollout pause: " + v.name,
                    .args = {"rollout", "pause", "RO-12"},
                    .exchanges = {{.method = "POST",
                                   .target = "/api/v1/rollouts/RO-12/pause",
                                   .json_body = R"({"reason":null})",
                                   .reply = json_reply(200, R"({"number": 12, "state": )" + json + "}")}},
                    .out = "RO-12: " + v.shown + "\n"});
    rows.push_back({.name = "token create note: " + v.name,
                    .args = {"token", "create", "ci"},
                    .exchanges = {{.method = "POST",
                                   .target = "/api/v1/tokens",
                                   .json_body = R"({"expires_at":null,"name":"ci","service_account_id":null})",
                                   .reply = json_reply(
                                       201, R"({"token": "wkt_new", "name": )" + json + R"(, "id": )" + json + "}")}},
                    .out = "wkt_new\n",
                    .err = "token " + v.shown + " (" + v.shown + "): shown once, store it now\n"});
  }
  run_scenarios(rows);
}

TEST(HostileTextScenario, ErrorLines) {
  run_scenarios({
      {.name = "a problem detail",
       .args = {"hosts"},
       .exchanges = {{.target = "/api/v1/hosts?limit=1000",
                      .reply = json_reply(403, R"({"title": "Forbidden", "detail": ")" + kHostileJson + R"("})")}},
       .err = "error: 403 " + kShown + "\n",
       .status = 1},
      {.name = "a body that is no JSON, a line feed in it escaped",
       .args = {"hosts"},
       .exchanges = {{.target = "/api/v1/hosts?limit=1000",
                      .reply = ScriptedReply{.status = 400,
                                             .headers = {{"content-type", "text/plain"}},
                                             .body = kHostile + "\nerror: faked"}}},
       .err = "error: 400 " + kShown + "\\nerror: faked\n",
       .status = 1},
      {.name = "the diagnostics of a 422",
       .args = {"hosts"},
       .exchanges = {{.target = "/api/v1/hosts?limit=1000",
                      .reply = json_reply(422, R"({"title": "Unprocessable", "diagnostics": [{"level": "syntax",)"
                                               R"( "severity": "error", "code": "spec.x", "message": ")" +
                                                   kHostileJson + R"(", "file": "a\rb.toml"}]})")}},
       .err = "error: 422 Unprocessable\n  error [syntax] a\\rb.toml: " + kShown + " (spec.x)\n",
       .status = 3},
  });
}

TEST(HostileTextScenario, LoginLine) {
  run_scenarios({
      {.name = "the name and the tenant are the server's; the URL and the context name as typed",
       .args = {"login", "--server", "{server}", "--name", "mine"},
       .stdin_text = "wkt_abc\n",
       .exchanges = {{.target = "/api/v1/me",
                      .reply = json_reply(
                          200, R"({"display_name": ")" + kHostileJson + R"(", "tenant": {"slug": "ac\u001bme"}})")}},
       .out = "logged in to {server} as " + kShown + " in tenant ac\\x1bme; context mine\n"},
  });
}

TEST(HostileTextScenario, MibUnits) {
  const std::string smi = std::string(WICK_SOURCE_DIR) + "/src/mib/testdata/mibs/SNMPv2-SMI.txt";
  const std::string module =
      "HOSTILE-MIB DEFINITIONS ::= BEGIN\n"
      "IMPORTS OBJECT-TYPE, Integer32, enterprises FROM SNMPv2-SMI;\n"
      "hostileObject OBJECT-TYPE\n"
      "    SYNTAX Integer32\n"
      "    UNITS \"" +
      kHostile +
      "\"\n"
      "    MAX-ACCESS read-only\n"
      "    STATUS current\n"
      "    DESCRIPTION \"x\"\n"
      "    ::= { enterprises 99 }\n"
      "END\n";
  run_scenarios({
      {.name = "the UNITS column",
       .args = {"mib", "HOSTILE-MIB.txt", smi, "--object", "hostileObject"},
       .files = {{"HOSTILE-MIB.txt", module}},
       .out = "NAME           OID             KIND    SYNTAX     ACCESS     UNITS\n"
              "hostileObject  1.3.6.1.4.1.99  scalar  Integer32  read-only  " +
              kShown + "\n"},
      {.name = "the --telegraf comment: C0 controls a space (TOML allows none), C1 escaped as in the table",
       .args = {"mib", "HOSTILE-MIB.txt", smi, "--telegraf", "--object", "hostileObject"},
       .files = {{"HOSTILE-MIB.txt", module}},
       .out = "[[spec.instances.\"inputs.snmp\".options.field]]\nname = \"hostileObject\"\n"
              "oid = \"1.3.6.1.4.1.99.0\"\n# Integer32; units: A [2J  B  \\u009bZ\n\n"},
  });
}

}  // namespace
}  // namespace wick
