// Text from a server or a MIB file that would act on a terminal (colour,
// clear screen, a bell, a carriage return that rewrites the line, a
// backspace, DEL, the 8-bit CSI) is printed escaped in every kind of output:
// tables, detail blocks, error lines, the login line and the mib table. In
// JSON it is escaped as JSON escapes it.
#include <gtest/gtest.h>

#include "api/testing/scenario.h"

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
              "owner:     " + kShown + "\n"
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
                                                   R"( "message": ")" + kHostileJson + R"("}]}})")},
                     {.target = "/api/v1/change-sets/12/reviews", .reply = json_reply(200, R"({"items": []})")}},
       .out = "change set:   CS-12 " + kShown + "\n"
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
              "  error [syntax] " + kShown + " (spec.x)\n"},
      {.name = "JSON keeps the reply's text, C0 and C1 controls as JSON escapes",
       .args = {"-o", "json", "host", "show", "h"},
       .exchanges = {{.target = "/api/v1/hosts/h", .reply = json_reply(200, R"({"name": ")" + kHostileJson + R"("})")},
                     {.target = "/api/v1/spec/revisions/latest/files?matches_host=h",
                      .reply = json_reply(200, "[]")}},
       .out = "{\n  \"files\": [],\n  \"host\": {\n    \"name\": \"A\\u001b[2J\\u0007\\rB\\b\x7f\\u009bZ\"\n  }\n}\n"},
  });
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
                      .reply = json_reply(200, R"({"display_name": ")" + kHostileJson +
                                                   R"(", "tenant": {"slug": "ac\u001bme"}})")}},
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
      "    UNITS \"" + kHostile + "\"\n"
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
              "hostileObject  1.3.6.1.4.1.99  scalar  Integer32  read-only  " + kShown + "\n"},
  });
}

}  // namespace
}  // namespace wick
