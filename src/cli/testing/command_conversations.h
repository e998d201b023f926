// Every command of wickctl that talks to a server, with one ordinary
// conversation each (a few with two, where a reply takes the command down
// another path): the command line, the files and standard input it reads,
// the requests it sends in order with the replies they get, and the exit
// status it ends with. The replies fill every member the command shows, so
// that a test that changes them reaches every line the command prints. A
// test holds the table to the registry: a command whose effect talks to a
// server and that has no conversation here is named there, with the few
// exceptions and their reasons.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "api/http_transport.h"
#include "api/testing/scenario.h"
#include "cli/testing/in_process_command.h"
#include "output/byte_stream.h"

namespace wick {

struct CommandConversation {
  std::string name;
  std::vector<std::string> args;
  std::string stdin_text = "";
  std::vector<ScenarioFile> files = {};
  std::vector<Exchange> exchanges = {};
  int status = 0;
  // Standard output is a file's own content (a rendered configuration,
  // the rules), printed as the server sent it: its lines are the server's.
  bool output_is_content = false;
};

const std::vector<CommandConversation>& command_conversations();

// The replies of the conversation's exchanges, in order.
std::vector<ScriptedReply> replies_of(const CommandConversation& c);

// The command line `args` run in process (in_process_command.h) in a
// directory holding the conversation's files, answered with `replies`.
InProcessRun run_conversation(const CommandConversation& c, const std::vector<std::string>& args,
                              const std::vector<ScriptedReply>& replies);
// The same answered by `transport`, standard output written to `out`.
InProcessRun run_conversation(const CommandConversation& c, const std::vector<std::string>& args,
                              std::shared_ptr<const HttpTransport> transport, ByteWriter& out);

// The command path that `args` run, as the program's grammar reads them:
// "agent diagnostics list".
std::string command_path_of(const std::vector<std::string>& args);

}  // namespace wick
