// A write the server accepted (a 2xx status) is reported as done, in table
// and JSON mode alike, whatever body came with the status: none at all, or
// a text such as "Created". The line is made of what the reply gives, "-"
// standing for a member it does not give, or of the command line where the
// line would otherwise say nothing; JSON mode prints the line the command
// gives its reply: the reply as it reads, {"ok": true} where there is none
// to show, or a line of the command's own. A read of such a reply still
// fails in both modes, and so does a 202 whose operation cannot be
// followed.
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "api/testing/scenario.h"
#include "cli/registry.h"
#include "cli/testing/command_conversations.h"
#include "cli/testing/in_process_command.h"
#include "core/json.h"
#include "core/json_text.h"
#include "core/testing/temp_dir.h"
#include "grammar/command_effect.h"

namespace wick {
namespace {

const CommandConversation& conversation(const std::string& name) {
  for (const CommandConversation& c : command_conversations()) {
    if (c.name == name) return c;
  }
  ADD_FAILURE() << "no conversation " << name;
  static const CommandConversation kNone;
  return kNone;
}

ScriptedReply empty_reply(std::uint16_t status) { return ScriptedReply{.status = status, .headers = {}, .body = ""}; }

ScriptedReply text_reply(std::string text) {
  return ScriptedReply{.status = 201, .headers = {{"content-type", "text/plain"}}, .body = std::move(text)};
}

// The conversation with the request bodies it sends when its replies are
// the ordinary ones, so that the rows hold the command to them.
CommandConversation with_bodies(const CommandConversation& c) {
  const InProcessRun run = run_conversation(c, c.args, replies_of(c));
  CommandConversation bodied = c;
  for (std::size_t i = 0; i < bodied.exchanges.size() && i < run.bodies.size(); ++i) {
    if (run.bodies[i] != "(none)") bodied.exchanges[i].raw_body = run.bodies[i];
  }
  return bodied;
}

// The conversation's rows with its last reply, the write's, replaced: in
// table mode and in JSON mode.
void add_rows(std::vector<Scenario>& rows, const CommandConversation& talk, const std::string& what,
              const ScriptedReply& reply, const std::string& table_out, const std::string& json_out, int status = 0,
              const std::string& err = "") {
  const CommandConversation c = with_bodies(talk);
  for (const bool json : {false, true}) {
    Scenario row{.name = c.name + ", " + what + (json ? ", JSON mode" : ""),
                 .args = c.args,
                 .stdin_text = c.stdin_text,
                 .files = c.files,
                 .exchanges = c.exchanges,
                 .out = status == 0 ? (json ? json_out : table_out) : "",
                 .err = err,
                 .status = status};
    if (json) row.args.insert(row.args.begin(), {"-o", "json"});
    row.exchanges.back().reply = reply;
    rows.push_back(std::move(row));
  }
}

// What JSON mode prints of a write's reply, as the command gives it.
enum class JsonLine {
  // The reply as read, or {"ok": true} for no body (print_done).
  Done,
  // The reply printed as it reads: null for no body.
  Reply,
  // {"ok": true}, whatever the server answered.
  Ok,
  // The JSON the server sent, or {"ok": true} where it sent none: a text
  // that is not JSON says nothing more than no body.
  DoneOfSentJson,
  // A line of the command's own that no reply changes: as with the
  // ordinary reply.
  OwnLine,
};

// The writes whose JSON line is not print_done's, each with what it prints
// and why.
struct OtherJsonLine {
  std::string_view command;
  JsonLine line;
  std::string_view why;
  // For OwnLine: the members of the object it prints, in key order.
  std::string_view own_members = "";
};
constexpr std::string_view kRenderer = "a renderer shows the reply, in JSON mode as it reads";
constexpr std::string_view kOkLine = "the reply is not kept: JSON mode only says the write is done";
constexpr std::string_view kOkMessage = "the confirmation line goes as the message of an ok";
constexpr OtherJsonLine kOtherJsonLines[] = {
    {"agent action", JsonLine::Reply, kRenderer},
    {"agent approve", JsonLine::OwnLine, kOkMessage, "message,ok"},
    {"agent diagnostics request", JsonLine::Reply, kRenderer},
    {"agent forget", JsonLine::OwnLine, kOkMessage, "message,ok"},
    {"agent quarantine", JsonLine::OwnLine, kOkMessage, "message,ok"},
    {"agent release", JsonLine::OwnLine, kOkMessage, "message,ok"},
    {"agent restart", JsonLine::Reply, kRenderer},
    {"agent revoke-credential", JsonLine::OwnLine, kOkMessage, "message,ok"},
    {"assistant providers set", JsonLine::DoneOfSentJson, "the list is set; a text in reply is read as no reply"},
    {"audit sink delete", JsonLine::Ok, kOkLine},
    {"changeset close", JsonLine::OwnLine, "JSON mode names the change set closed", "closed"},
    {"changeset merge", JsonLine::Reply, kRenderer},
    {"changeset review", JsonLine::Reply, kRenderer},
    {"connection apply", JsonLine::Reply, "the applied run, printed as it reads"},
    {"connection cloud-discover", JsonLine::Reply, "the preview is a document printed as it reads"},
    {"connection delete", JsonLine::Ok, kOkLine},
    {"connector forget", JsonLine::Ok, kOkLine},
    {"enrollment-token revoke", JsonLine::Ok, kOkLine},
    {"host forget", JsonLine::OwnLine, kOkMessage, "message,ok"},
    {"host label", JsonLine::Reply, kRenderer},
    {"host owner", JsonLine::Reply, kRenderer},
    {"journey explore pair", JsonLine::Reply, kRenderer},
    {"pin create", JsonLine::Reply, kRenderer},
    {"pin delete", JsonLine::OwnLine, "JSON mode names the pin deleted", "deleted"},
    {"platform catalog import", JsonLine::DoneOfSentJson, "a text in reply is read as no reply"},
    {"role-binding delete", JsonLine::Ok, kOkLine},
    {"rollout abort", JsonLine::Reply, kRenderer},
    {"rollout advance", JsonLine::Reply, kRenderer},
    {"rollout approve", JsonLine::Reply, kRenderer},
    {"rollout pause", JsonLine::Reply, kRenderer},
    {"rollout resume", JsonLine::Reply, kRenderer},
    {"rollout start", JsonLine::Reply, kRenderer},
    {"rollout start-stage", JsonLine::Reply, kRenderer},
    {"secret disable", JsonLine::Reply, "JSON mode prints the reply as it reads"},
    {"secret set", JsonLine::Reply, kRenderer},
    {"service-account delete", JsonLine::Ok, kOkLine},
    {"team delete", JsonLine::Ok, kOkLine},
    {"team member add", JsonLine::Ok, kOkLine},
    {"team member remove", JsonLine::Ok, kOkLine},
    {"token revoke", JsonLine::Ok, kOkLine},
    {"trust-anchor delete", JsonLine::Ok, kOkLine},
    {"zone delete", JsonLine::Ok, kOkLine},
};

// The remote writes not swept, each with why: those that need a member of
// the reply to go on, so that a reply without it is no confirmed write,
// and one that writes nothing to the server.
struct NotSwept {
  std::string_view command;
  std::string_view why;
};
constexpr NotSwept kNotSwept[] = {
    {"agent diagnostics download", "its requests are reads: what it writes is the bundle, to a local file"},
    {"agent enroll", "the enrollment's credential is what the agent is started with"},
    {"connection run", "the run started is an operation to follow, named by the reply"},
    {"inventory push", "the run the push started decides the exit status (3 when held)"},
    {"targets push", "the run the push started decides the exit status (3 when held)"},
    {"token create", "the created token's secret is printed once, from the reply"},
    {"enrollment-token create", "the created token's secret is printed once, from the reply"},
};

// One body a server may accept a write with.
struct AcceptedBody {
  std::string name;
  ScriptedReply reply;
  // The body as the program reads it, and whether it was sent as JSON.
  Json read;
  bool json;
};

const std::vector<AcceptedBody>& accepted_bodies() {
  static const std::vector<AcceptedBody> kBodies = {
      {"no body", empty_reply(200), nullptr, true},
      {"no body, 204", empty_reply(204), nullptr, true},
      {"a text body", text_reply("Created"), "Created", false},
      {"a JSON string", json_reply(200, R"("Created")"), "Created", true},
      {"a list", json_reply(200, "[]"), Json::array(), true},
  };
  return kBodies;
}

// The JSON line `line` gives for `body`; `own` is the command's line with
// the ordinary reply.
std::string json_line(JsonLine line, const AcceptedBody& body, const std::string& own) {
  const Json ok = Json{{"ok", true}};
  switch (line) {
    case JsonLine::OwnLine:
      return own;
    case JsonLine::Done:
      return to_json_pretty(body.read.is_null() ? ok : body.read) + "\n";
    case JsonLine::Reply:
      return to_json_pretty(body.read) + "\n";
    case JsonLine::Ok:
      return to_json_pretty(ok) + "\n";
    case JsonLine::DoneOfSentJson:
      return to_json_pretty(body.read.is_null() || !body.json ? ok : body.read) + "\n";
  }
  return "";
}

// What the conversation's command prints in JSON mode when its write is
// answered with `body`.
std::string json_line_of(const CommandConversation& c, const AcceptedBody& body) {
  const std::string command = command_path_of(c.args);
  const auto other = std::ranges::find(kOtherJsonLines, command, &OtherJsonLine::command);
  const JsonLine line = other != std::end(kOtherJsonLines) ? other->line : JsonLine::Done;
  std::vector<std::string> json_args = c.args;
  json_args.insert(json_args.begin(), {"-o", "json"});
  const std::string own = line == JsonLine::OwnLine ? run_conversation(c, json_args, replies_of(c)).out : "";
  if (line == JsonLine::OwnLine) {
    // The command's own line is an object of the members named, an `ok`
    // among them true.
    const std::optional<Json> printed = parse_json(own);
    const Json object = printed && printed->is_object() ? *printed : Json::object();
    std::string members;
    for (const auto& [key, value] : object.items()) members += (members.empty() ? "" : ",") + key;
    EXPECT_EQ(members, other->own_members) << command << " prints " << own;
    if (object.contains("ok")) EXPECT_EQ(object["ok"], true) << command << " prints " << own;
  }
  return json_line(line, body, own);
}

TEST(AcceptedWriteScenario, ReportedAsDoneWithoutABodyOrWithAText) {
  struct Case {
    std::string conversation;
    // The line of a reply that gives no member.
    std::string line;
  };
  const Case cases[] = {
      {"user add", "added bob (-)\n"},
      {"secret set", "db: version - written\n"},
      {"assistant providers set", "set 0 provider(s)\n"},
      {"role-binding create", "created role binding -\n"},
      {"service-account create", "created service account bot (-)\n"},
      {"zone create", "created zone - (-)\n"},
      {"trust-anchor create", "created trust anchor corp (-)\n"},
      {"audit sink create", "created audit sink -\n"},
      {"connection cloud-export",
       "drafted the Route - in change set -; merge it, then run cloud-export again for the next step\n"},
      {"connection update", "updated connection -\n"},
      {"host owner", "owner changed on 0 host(s)\n"},
      {"host label", "web: -\n"},
      {"agent restart web", "restart requested (-)\n"},
      {"agent action web settings log_level=debug", "queued SETTINGS action -\n"},
      {"rollout pause", "RO-5: -\n"},
      {"rollout abort", "RO-5: -\n"},
      {"pin create", "pin - to r4: - agent(s)\n"},
      {"changeset review", "approve CS-12 as -\n"},
      {"changeset merge", "merged CS-12 as rnull\n"},
      {"journey explore pair",
       "Run on the computer to lend (until -; the code works once):\n\n  -\n\n"
       "It serves your exploration sessions until stopped with Ctrl-C.\n"},
      {"team create", "created team ops\n"},
      {"secret disable", "db: version 2 disabled\n"},
      {"platform tenant delete", "deleting tenant acme\n"},
  };
  std::vector<Scenario> rows;
  for (const Case& c : cases) {
    const CommandConversation& talk = conversation(c.conversation);
    for (const AcceptedBody& body : accepted_bodies()) {
      add_rows(rows, talk, body.name, body.reply, c.line, json_line_of(talk, body));
    }
  }
  run_scenarios(rows);
}

// The same bodies answering a read, or a 202 that names no operation, fail
// in both modes with the same message.
TEST(AcceptedWriteScenario, ReadsAndOperationsOfSuchRepliesStillFail) {
  struct Case {
    std::string conversation;
    std::string request;
    std::string failure;
  };
  const Case reads[] = {
      {"tenant show", "GET /api/v1/tenant", "is not a JSON object"},
      {"secret show", "GET /api/v1/secrets/db", "is not a JSON object"},
      {"rollout show", "GET /api/v1/rollouts/5", "is not a JSON object"},
      {"validate", "POST /api/v1/preview/validate", "is not a JSON object"},
  };
  std::vector<Scenario> rows;
  for (const Case& c : reads) {
    const CommandConversation& talk = conversation(c.conversation);
    for (const ScriptedReply& reply : {empty_reply(200), text_reply("OK"), json_reply(200, "[]")}) {
      add_rows(rows, talk, "a body of " + std::to_string(reply.body.size()) + " bytes", reply, "", "", 1,
               "error: the reply to " + c.request + " " + c.failure + "\n");
    }
  }
  const CommandConversation& import = conversation("platform catalog import");
  const std::string cannot_follow = ": the operation it started cannot be followed\n";
  add_rows(rows, import, "an empty 202", empty_reply(202), "", "", 1,
           "error: the reply to POST /api/v1/platform/catalog/bundles has no id" + cannot_follow);
  add_rows(rows, import, "a 202 without an id", json_reply(202, R"({"state":"running"})"), "", "", 1,
           "error: the reply to POST /api/v1/platform/catalog/bundles has no id" + cannot_follow);
  CommandConversation no_wait = import;
  no_wait.args.insert(no_wait.args.begin(), "--no-wait");
  add_rows(rows, no_wait, "an empty 202 with --no-wait", empty_reply(202), "", "", 1,
           "error: the reply to POST /api/v1/platform/catalog/bundles has no id" + cannot_follow);
  run_scenarios(rows);
}

// `text` of a run in `cwd` as a scenario row expects it, the directory
// named "{dir}".
std::string in_scenario_dir(std::string text, const std::filesystem::path& cwd) {
  const std::string from = cwd.string();
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
    text.replace(at, from.size(), "{dir}");
  }
  return text;
}

// Every command the registry calls a remote write, its write answered with
// a 2xx status and no body, with 204, with a text that is not JSON and
// with an empty list: each ends 0 in table and in JSON mode, sends what it
// sends with the ordinary reply, and in JSON mode prints the line its own
// rule gives (print_done's unless kOtherJsonLines says otherwise). The
// write is the conversation's last request that is not a GET. A command
// added later is held to the same, by default to print_done's line, or is
// named in kNotSwept with its reason.
TEST(AcceptedWriteSweep, EveryRemoteWriteIsDoneWhateverItsBody) {
  std::set<std::string> writes;
  for (const CommandEntry& e : collect_command_entries()) {
    if (e.effect == CommandEffect::RemoteWrite) writes.insert(e.name);
  }
  for (const OtherJsonLine& other : kOtherJsonLines) {
    EXPECT_TRUE(writes.contains(std::string(other.command))) << other.command << " is no remote write";
  }
  for (const NotSwept& not_swept : kNotSwept) {
    EXPECT_TRUE(writes.contains(std::string(not_swept.command))) << not_swept.command << " is no remote write";
  }
  std::set<std::string> swept;
  std::vector<Scenario> rows;
  std::size_t variants = 0;
  std::size_t differences = 0;
  for (const CommandConversation& talk : command_conversations()) {
    const std::string command = command_path_of(talk.args);
    if (!writes.contains(command)) continue;
    if (std::ranges::find(kNotSwept, command, &NotSwept::command) != std::end(kNotSwept)) continue;
    const auto write = std::ranges::find_if(talk.exchanges.rbegin(), talk.exchanges.rend(),
                                            [](const Exchange& e) { return e.method != "GET"; });
    // A conversation that ends before the write (a refusal, a lookup
    // that finds nothing) has none to answer.
    if (write == talk.exchanges.rend()) continue;
    const std::size_t at = talk.exchanges.size() - 1 - (write - talk.exchanges.rbegin());
    swept.insert(command);
    const CommandConversation c = with_bodies(talk);
    for (const AcceptedBody& body : accepted_bodies()) {
      ++variants;
      std::vector<ScriptedReply> replies = replies_of(c);
      replies[at] = body.reply;
      int statuses[2] = {-1, -1};
      for (const bool json : {false, true}) {
        std::vector<std::string> args = c.args;
        if (json) args.insert(args.begin(), {"-o", "json"});
        const InProcessRun run = run_conversation(c, args, replies);
        statuses[json ? 1 : 0] = run.status;
        const std::string name = c.name + ", " + body.name + (json ? ", JSON mode" : "");
        EXPECT_FALSE(run.out.empty()) << name << ": nothing said of the write";
        EXPECT_EQ(run.status, 0) << name << "\n" << run.err;
        Scenario row{.name = name,
                     .args = args,
                     .stdin_text = c.stdin_text,
                     .files = c.files,
                     .exchanges = c.exchanges,
                     .out = json ? json_line_of(c, body) : in_scenario_dir(run.out, run.cwd),
                     .err = in_scenario_dir(run.err, run.cwd),
                     .status = 0};
        row.exchanges[at].reply = body.reply;
        rows.push_back(std::move(row));
      }
      if (statuses[0] != statuses[1]) ++differences;
    }
  }
  for (const std::string& command : writes) {
    const bool excepted = std::ranges::find(kNotSwept, command, &NotSwept::command) != std::end(kNotSwept);
    EXPECT_TRUE(excepted || swept.contains(command)) << command << " has no conversation to sweep";
  }
  run_scenarios(rows);
  EXPECT_EQ(differences, 0u) << "replies ending with another status in JSON mode than in table mode";
  std::cout << "swept " << swept.size() << " remote writes, " << variants << " accepted replies, " << rows.size()
            << " runs, " << differences << " differing between the modes; " << std::size(kNotSwept)
            << " writes excepted\n";
}

}  // namespace
}  // namespace wick
