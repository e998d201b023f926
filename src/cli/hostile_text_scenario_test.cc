// Text from a server or a MIB file that would act on a terminal (colour,
// clear screen, a bell, a carriage return that rewrites the line, a
// backspace, DEL, the 8-bit CSI) or lay out its line otherwise than it
// reads (a right-to-left override, a line separator) is printed escaped in
// every kind of output: tables, detail blocks, error lines, the login line
// and the mib table. In JSON it is escaped as JSON escapes it. And no line the program prints
// begins with text from a reply: a line feed in a reply never starts a line
// of its own; nor does a reply's length set the length of a message's line.
#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "api/http_message.h"
#include "api/testing/hostile_values.h"
#include "api/testing/scenario.h"
#include "cli/registry.h"
#include "cli/testing/command_conversations.h"
#include "cli/testing/in_process_command.h"
#include "core/json.h"
#include "core/json_text.h"
#include "core/shown_text.h"
#include "core/testing/temp_dir.h"
#include "core/text.h"

namespace wick {
namespace {

// ESC [2J, BEL, CR, BS, DEL and U+009B, as a JSON string's content, raw,
// and as printed (30 characters).
const std::string kHostileJson = R"(A\u001b[2J\u0007\rB\b\u007f\u009bZ)";
const std::string kHostile = "A\x1b[2J\a\rB\b\x7f\xc2\x9bZ";
const std::string kShown = R"(A\x1b[2J\x07\rB\x08\x7f\u{9b}Z)";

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
                     {.target = "/api/v1/spec/revisions/latest/files?matches_host=h", .reply = json_reply(200, "{}")}},
       .out = "{\n  \"files\": {},\n  \"host\": {\n    \"name\": \"A\\u001b[2J\\u0007\\rB\\b\x7f\\u009bZ\"\n  }\n}\n"},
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
      {.name = "a long problem detail and code: their starts and sizes, line feeds escaped",
       .args = {"hosts"},
       .exchanges = {{.target = "/api/v1/hosts?limit=1000",
                      .reply = json_reply(403, R"({"title": "Forbidden", "detail": "a\nerror: forged)" +
                                                   std::string(300, 'd') + R"(", "code": ")" + std::string(400, 'c') +
                                                   R"("})")}},
       .err = "error: 403 a\\nerror: forged" + std::string(241, 'd') + "... (315 bytes) (" + std::string(256, 'c') +
              "... (400 bytes))\n",
       .status = 1},
      {.name = "a long title, there being no detail",
       .args = {"hosts"},
       .exchanges = {{.target = "/api/v1/hosts?limit=1000",
                      .reply = json_reply(409, R"({"title": ")" + std::string(100'000, 't') + R"("})")}},
       .err = "error: 409 " + std::string(256, 't') + "... (100000 bytes)\n",
       .status = 3},
      {.name = "a long 4xx HTML page: its start, line feeds escaped",
       .args = {"hosts"},
       .exchanges = {{.target = "/api/v1/hosts?limit=1000",
                      .reply = ScriptedReply{.status = 404,
                                             .headers = {{"content-type", "text/html"}},
                                             .body = "<html>\n<title>Not Found</title>\n" + std::string(100'000, 'p') +
                                                     "</html>"}}},
       .err = "error: 404 <html>\\n<title>Not Found</title>\\n" + std::string(224, 'p') + "... (100039 bytes)\n",
       .status = 1},
      {.name = "the diagnostics of a 422",
       .args = {"hosts"},
       .exchanges = {{.target = "/api/v1/hosts?limit=1000",
                      .reply = json_reply(422, R"({"title": "Unprocessable", "diagnostics": [{"level": "syntax",)"
                                               R"( "severity": "error", "code": "spec.x", "message": ")" +
                                                   kHostileJson + R"(", "file": "a\rb.toml"}]})")}},
       .err = "error: 422 Unprocessable\n  error [syntax] a\\rb.toml: " + kShown + " (spec.x)\n",
       .status = 3},
      {.name = "a long diagnostic: the start and size of each of its texts",
       .args = {"hosts"},
       .exchanges = {{.target = "/api/v1/hosts?limit=1000",
                      .reply =
                          json_reply(422, R"({"title": "Unprocessable", "diagnostics": [{"level": "syntax",)"
                                          R"( "severity": "error", "code": ")" +
                                              std::string(300, 'c') + R"(", "message": ")" + std::string(100'000, 'm') +
                                              R"(", "file": ")" + std::string(300, 'f') + R"("}]})")}},
       .err = "error: 422 Unprocessable\n  error [syntax] " + std::string(256, 'f') + "... (300 bytes): " +
              std::string(256, 'm') + "... (100000 bytes) (" + std::string(256, 'c') + "... (300 bytes))\n",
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
      {.name = "a refusal's line feed is escaped: the server makes no error line of its own",
       .args = {"login", "--server", "{server}", "--name", "mine"},
       .stdin_text = "wkt_abc\n",
       .exchanges = {{.target = "/api/v1/me",
                      .reply = json_reply(401, R"({"title": "Unauthorized", "detail": "revoked\nerror: forged"})")}},
       .err = "error: {server} did not accept the token: 401 revoked\\nerror: forged\n",
       .status = 1},
      {.name = "a long refusal: its start and size",
       .args = {"login", "--server", "{server}", "--name", "mine"},
       .stdin_text = "wkt_abc\n",
       .exchanges = {{.target = "/api/v1/me",
                      .reply = json_reply(
                          401, R"({"title": "Unauthorized", "detail": ")" + std::string(100'000, 'r') + R"("})")}},
       .err = "error: {server} did not accept the token: 401 " + std::string(256, 'r') + "... (100000 bytes)\n",
       .status = 1},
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
              "oid = \"1.3.6.1.4.1.99.0\"\n# Integer32; units: A [2J  B  \\u{9b}Z\n\n"},
  });
}

// What a reply tries to pass off as a line of the program's own.
constexpr std::string_view kForged = "error: forged";

// A reply with one of its strings made hostile, and where.
struct HostileReply {
  std::string site;
  ScriptedReply reply;
};

// The hostile forms of one text of a reply, each with how it was made.
using HostileTexts = std::function<std::vector<std::pair<std::string, std::string>>(const std::string& text)>;

// A line feed and the forged line appended to the text, or in its place.
std::vector<std::pair<std::string, std::string>> forged_lines(const std::string& text) {
  return {{"appended", text + "\n" + std::string(kForged)}, {"replacing", "\n" + std::string(kForged)}};
}

// Every copy of `value` in which one string, a member's name included, is
// one of `hostile_texts` of it; `site` names where it is.
void each_hostile_copy(const Json& value, const std::string& site, const HostileTexts& hostile_texts,
                       const std::function<void(const std::string& site, Json copy)>& emit) {
  if (value.is_string()) {
    for (auto& [how, text] : hostile_texts(value.get<std::string>())) emit(site + " (" + how + ")", Json(text));
  } else if (value.is_array()) {
    for (std::size_t i = 0; i < value.size(); ++i) {
      each_hostile_copy(value[i], site + "/" + std::to_string(i), hostile_texts,
                        [&](const std::string& at, Json element) {
                          Json copy = value;
                          copy[i] = std::move(element);
                          emit(at, std::move(copy));
                        });
    }
  } else if (value.is_object()) {
    for (auto it = value.begin(); it != value.end(); ++it) {
      const std::string key = it.key();
      for (auto& [how, name] : hostile_texts(key)) {
        Json copy = value;
        copy.erase(key);
        copy[name] = it.value();
        emit(site + "/" + key + " (its name, " + how + ")", std::move(copy));
      }
      each_hostile_copy(it.value(), site + "/" + key, hostile_texts, [&](const std::string& at, Json member) {
        Json copy = value;
        copy[key] = std::move(member);
        emit(at, std::move(copy));
      });
    }
  }
}

// The copies of `reply` with one of its strings, or its text, made hostile
// as `hostile_texts` makes it.
std::vector<HostileReply> hostile_replies(const ScriptedReply& reply, const HostileTexts& hostile_texts) {
  std::vector<HostileReply> out;
  const std::optional<std::string> type = find_header(reply.headers, "content-type");
  if (type == "application/json") {
    const std::optional<Json> body = parse_json(reply.body);
    if (!body) return out;
    each_hostile_copy(*body, "", hostile_texts, [&](const std::string& site, Json copy) {
      ScriptedReply changed = reply;
      changed.body = to_json_compact(copy);
      out.push_back({site.empty() ? "the reply" : site, std::move(changed)});
    });
  } else if (type == "text/plain") {
    for (auto& [how, body] : hostile_texts(reply.body)) {
      ScriptedReply changed = reply;
      changed.body = std::move(body);
      out.push_back({"the text (" + how + ")", std::move(changed)});
    }
  }
  return out;
}

// The commands that talk to a server and have no conversation, each with
// why; every other one has at least one.
struct WithoutConversation {
  std::string_view path;
  std::string_view why;
};
constexpr WithoutConversation kWithoutConversation[] = {
    {"login",
     "it checks the token on a connection of its own, made before any client of a command is, which a scripted "
     "transport cannot stand in for; LoginLine above runs it against the test server"},
};

bool talks_to_server(CommandEffect effect) {
  switch (effect) {
    case CommandEffect::LocalRead:
    case CommandEffect::LocalStage:
      return false;
    case CommandEffect::RemoteRead:
    case CommandEffect::RemoteStage:
    case CommandEffect::RemoteRun:
    case CommandEffect::RemoteWrite:
      return true;
  }
  return true;
}

// Every command of the registry whose effect talks to a server has a
// conversation, so that the replays below reach it, or is named above with
// its reason. A command added without one is named here.
TEST(HostileTextScenario, EveryServerCommandHasAConversation) {
  std::set<std::string> held;
  for (const CommandConversation& c : command_conversations()) held.insert(command_path_of(c.args));
  std::set<std::string> server_commands;
  for (const CommandEntry& e : collect_command_entries()) {
    if (!talks_to_server(e.effect)) continue;
    server_commands.insert(e.name);
    const auto exception = std::ranges::find(kWithoutConversation, e.name, &WithoutConversation::path);
    if (exception != std::end(kWithoutConversation)) {
      EXPECT_FALSE(held.contains(e.name))
          << e.name << " has a conversation now, though " << exception->why << ": take it off kWithoutConversation";
    } else {
      EXPECT_TRUE(held.contains(e.name)) << e.name << " (" << effect_name(e.effect)
                                         << ") talks to a server: give it a row in command_conversations()";
    }
  }
  for (const WithoutConversation& w : kWithoutConversation) {
    EXPECT_TRUE(server_commands.contains(std::string(w.path))) << w.path << " is no server command of the registry";
  }
}

// The table is each command's own conversation: the requests it sends, in
// order, and the status it ends with, with the replies as they stand.
TEST(HostileTextScenario, EachConversationIsTheCommandsOwn) {
  for (const CommandConversation& c : command_conversations()) {
    SCOPED_TRACE(c.name);
    const InProcessRun run = run_conversation(c, c.args, replies_of(c));
    std::vector<std::string> want;
    for (const Exchange& e : c.exchanges) want.push_back(e.method + " " + e.target);
    EXPECT_EQ(run.requests, want);
    EXPECT_EQ(run.status, c.status) << run.err;
  }
}

// What a replay checks of one stream a run printed: `where` names the
// conversation, the reply made hostile and the stream.
using ReplayCheck = std::function<void(const std::string& where, const std::string& text)>;

// Every conversation run with each of its replies in turn made hostile as
// `hostile_texts` makes it; `check` is given what each run printed, on
// standard output (unless it is a file's own content) and standard error.
void replay_each_hostile_reply(const HostileTexts& hostile_texts, const ReplayCheck& check) {
  for (const CommandConversation& c : command_conversations()) {
    const std::vector<ScriptedReply> ordinary = replies_of(c);
    for (std::size_t i = 0; i < ordinary.size(); ++i) {
      for (const HostileReply& hostile : hostile_replies(ordinary[i], hostile_texts)) {
        std::vector<ScriptedReply> replies = ordinary;
        replies[i] = hostile.reply;
        const InProcessRun run = run_conversation(c, c.args, replies);
        for (const auto& [stream, text] : {std::pair{"standard output", &run.out}, {"standard error", &run.err}}) {
          if (c.output_is_content && text == &run.out) continue;
          check(c.name + ", reply " + std::to_string(i + 1) + ", " + hostile.site + ": " + stream, *text);
        }
      }
    }
  }
}

// Every string of every reply of every command, with a line feed and a
// forged "error: ..." line after it or in its place: no line of standard
// output or standard error begins with the forged text. A value that is
// one line shows its line feed as `\n`; one made of lines keeps them, each
// further line indented under the line it continues.
TEST(HostileTextScenario, NoReplyStartsALineOfItsOwn) {
  replay_each_hostile_reply(forged_lines, [](const std::string& where, const std::string& text) {
    std::string_view rest = text;
    while (!rest.empty()) {
      const std::string_view line = rest.substr(0, rest.find('\n'));
      rest.remove_prefix(std::min(rest.size(), line.size() + 1));
      if (line.starts_with(kForged)) ADD_FAILURE() << where << ":\n" << text;
    }
  });
}

// The characters that make a terminal or a viewer lay out the rest of a
// line otherwise than it reads: the bidirectional controls U+202A to
// U+202E and U+2066 to U+2069 and the separators U+2028 and U+2029.
const std::vector<std::string>& reordering_characters() {
  static const std::vector<std::string> characters = [] {
    std::vector<std::string> out;
    for (char32_t code : {0x2028, 0x2029, 0x202A, 0x202B, 0x202C, 0x202D, 0x202E, 0x2066, 0x2067, 0x2068, 0x2069}) {
      out.push_back({'\xE2', static_cast<char>(0x80 | (code >> 6 & 0x3F)), static_cast<char>(0x80 | (code & 0x3F))});
    }
    return out;
  }();
  return characters;
}

// Every string of every reply of every command, with all of them after it:
// none reaches standard output or standard error raw, whether it is
// printed in a table cell, a detail block, a line of a result or a
// message.
TEST(HostileTextScenario, NoReplyReordersALine) {
  const HostileTexts reordering = [](const std::string& text) {
    std::string all;
    for (const std::string& c : reordering_characters()) all += c;
    return std::vector<std::pair<std::string, std::string>>{{"appended", text + all + "tail"}};
  };
  std::size_t shown = 0;
  replay_each_hostile_reply(reordering, [&](const std::string& where, const std::string& text) {
    if (text.find("\\u{202e}") != std::string::npos) ++shown;
    const bool raw = std::ranges::any_of(reordering_characters(),
                                         [&](const std::string& c) { return text.find(c) != std::string::npos; });
    if (raw) ADD_FAILURE() << where << ":\n" << text;
  });
  // The replays reached text the commands print.
  EXPECT_GT(shown, 0u);
}

// The longest line of standard error: the program's words, with the start
// of each outside text the line quotes; the longest of those, a file's path
// that holds a name the server chose, shows as much as the system takes.
constexpr std::size_t kLongestMessageLine = kShownPathBytes + 1024;

// What every string of a reply is made longer by.
const std::string& lengthening() {
  static const std::string pad(100'000, 'L');
  return pad;
}

// `value` with every string in it, but the members' names, made longer.
Json lengthened(Json value) {
  if (value.is_string()) return value.get<std::string>() + lengthening();
  if (value.is_array() || value.is_object()) {
    for (Json& element : value) element = lengthened(std::move(element));
  }
  return value;
}

// `reply` with every string of its JSON, or its text, made longer.
ScriptedReply lengthened(ScriptedReply reply) {
  const std::optional<std::string> type = find_header(reply.headers, "content-type");
  if (type == "application/json") {
    if (const std::optional<Json> body = parse_json(reply.body)) reply.body = to_json_compact(lengthened(*body));
  } else if (type == "text/plain") {
    reply.body += lengthening();
  }
  return reply;
}

bool asks_for_json(const std::vector<std::string>& args) {
  for (std::size_t i = 0; i + 1 < args.size(); ++i) {
    if ((args[i] == "-o" || args[i] == "--output") && args[i + 1] == "json") return true;
  }
  return std::ranges::find(args, "--output=json") != args.end();
}

// Every line of standard error within kLongestMessageLine; standard output
// in JSON mode holds each lengthened string it shows whole.
void expect_bounded_lines(const std::string& where, const CommandConversation& c, const InProcessRun& run) {
  for (const std::string_view line : split_text(run.err, '\n')) {
    EXPECT_LE(line.size(), kLongestMessageLine)
        << where << ": a line of standard error of " << line.size() << " bytes: " << line.substr(0, 600);
  }
  if (!asks_for_json(c.args)) return;
  const std::string_view pad = lengthening();
  for (std::size_t at = run.out.find(pad.substr(0, 64)); at != std::string::npos;
       at = run.out.find(pad.substr(0, 64), at + pad.size())) {
    EXPECT_EQ(run.out.compare(at, pad.size(), pad), 0) << where << ": a string of standard output cut";
  }
}

// Every conversation with every string of its replies made 100 KB longer,
// all replies at once and each alone: a message quotes the start of each,
// so no line of standard error is longer than the bound; JSON on standard
// output stays the whole document.
TEST(HostileTextScenario, NoReplySetsTheLengthOfALine) {
  for (const CommandConversation& c : command_conversations()) {
    const std::vector<ScriptedReply> ordinary = replies_of(c);
    std::vector<ScriptedReply> every;
    for (const ScriptedReply& reply : ordinary) every.push_back(lengthened(reply));
    expect_bounded_lines(c.name + ", every reply", c, run_conversation(c, c.args, every));
    if (ordinary.size() < 2) continue;
    for (std::size_t i = 0; i < ordinary.size(); ++i) {
      std::vector<ScriptedReply> replies = ordinary;
      replies[i] = every[i];
      expect_bounded_lines(c.name + ", reply " + std::to_string(i + 1), c, run_conversation(c, c.args, replies));
    }
  }
}

}  // namespace
}  // namespace wick
