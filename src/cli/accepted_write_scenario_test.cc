// A write the server accepted (a 2xx status) is reported as done, in table
// and JSON mode alike, whatever body came with the status: none at all, or
// a text such as "Created". The line is made of what the reply gives, "-"
// standing for a member it does not give, or of the command line where the
// line would otherwise say nothing; JSON mode prints {"ok": true} for no
// body and the text as a JSON string. A read of such a reply still fails in
// both modes, and so does a 202 whose operation cannot be followed.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "api/testing/scenario.h"
#include "cli/testing/command_conversations.h"
#include "cli/testing/in_process_command.h"
#include "core/testing/temp_dir.h"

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
  TempDir dir;
  for (const ScenarioFile& file : c.files) {
    std::filesystem::create_directories((dir.path() / file.path).parent_path());
    write_test_file(dir.path() / file.path, file.content);
  }
  std::vector<ScriptedReply> replies;
  for (const Exchange& e : c.exchanges) replies.push_back(e.reply);
  const InProcessRun run = run_in_process(c.args, replies, dir.path(), c.stdin_text);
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
    add_rows(rows, talk, "no body", empty_reply(200), c.line, "{\n  \"ok\": true\n}\n");
    add_rows(rows, talk, "no body, 204", empty_reply(204), c.line, "{\n  \"ok\": true\n}\n");
    add_rows(rows, talk, "a text body", text_reply("Created"), c.line, "\"Created\"\n");
    add_rows(rows, talk, "a list", json_reply(200, "[]"), c.line, "[]\n");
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

}  // namespace
}  // namespace wick
