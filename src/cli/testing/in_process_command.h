// One command line run in process as the program runs it once its client is
// built: parsed with the program's grammar, dispatched, and its outcome
// reported by the main body. The client is a FakeTransport that answers the
// requests in order with the replies given, whatever they ask for, so that
// a test can replay a conversation with replies changed thousands of times
// without a server or a process per run.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "api/http_transport.h"
#include "api/testing/test_server.h"
#include "output/byte_stream.h"

namespace wick {

struct InProcessRun {
  int status = -1;
  std::string out;
  std::string err;
  // "METHOD target" of every request sent, in order.
  std::vector<std::string> requests;
  // The body of each of them, in the same order; "(none)" for none.
  std::vector<std::string> bodies;
  // The directory it ran in, which a line may name.
  std::filesystem::path cwd;
};

// Runs `args` (without the program name) in `cwd`, standard input
// `stdin_text`; the polls of long operations do not pause.
InProcessRun run_in_process(const std::vector<std::string>& args, const std::vector<ScriptedReply>& replies,
                            const std::filesystem::path& cwd, const std::string& stdin_text);

// The same answered by `transport`, standard output written to `out`: the
// run's `out`, `requests` and `bodies` stay empty (the transport has what
// was sent).
InProcessRun run_in_process(const std::vector<std::string>& args, std::shared_ptr<const HttpTransport> transport,
                            const std::filesystem::path& cwd, const std::string& stdin_text, ByteWriter& out);

}  // namespace wick
