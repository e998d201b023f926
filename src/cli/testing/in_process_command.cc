#include "cli/testing/in_process_command.h"

#include <chrono>
#include <memory>

#include "api/http_message.h"
#include "api/testing/fake_transport.h"
#include "cli/cli_grammar.h"
#include "cli/main_body.h"
#include "commands/framework/command_context.h"
#include "commands/framework/dispatch.h"
#include "core/testing/variables.h"
#include "grammar/parser.h"
#include "output/testing/memory_streams.h"

namespace wick {

InProcessRun run_in_process(const std::vector<std::string>& args, std::shared_ptr<const HttpTransport> transport,
                            const std::filesystem::path& cwd, const std::string& stdin_text, ByteWriter& out) {
  // Building the grammar costs more than most runs: one serves them all.
  static const CommandDef grammar = cli_command_on_demand();
  InProcessRun run;
  run.cwd = cwd;
  MemoryWriter err;
  MemoryReader in(stdin_text);
  auto cli = [&]() -> Result<Cli> {
    WICK_ASSIGN(Matches matches, parse_command_line(grammar, args, no_variables));
    return cli_from_matches(matches);
  }();
  if (!cli) {
    run.err = "(the command line does not parse) " + cli.error().to_string();
    return run;
  }
  const CommandContext ctx{.cwd = cwd,
                           .cache_dir = cwd / "cache",
                           .poll_interval = std::chrono::milliseconds(0),
                           .client = std::move(transport),
                           .stdout = out,
                           .stderr = err,
                           .stdin = in,
                           .json = cli->global.output == OutputFormat::Json,
                           .no_wait = cli->global.no_wait};
  run.status = finish_command(ctx, run_command(ctx, cli->command));
  run.err = err.text();
  return run;
}

InProcessRun run_in_process(const std::vector<std::string>& args, const std::vector<ScriptedReply>& replies,
                            const std::filesystem::path& cwd, const std::string& stdin_text) {
  auto fake = std::make_shared<FakeTransport>();
  for (const ScriptedReply& reply : replies) fake->reply(reply.status, reply.body, reply.headers);
  MemoryWriter out;
  InProcessRun run = run_in_process(args, fake, cwd, stdin_text, out);
  run.out = out.text();
  for (const ApiRequest& request : fake->sent()) {
    run.requests.push_back(std::string(method_text(request.method)) + " " + request.path);
    run.bodies.push_back(request.body.value_or("(none)"));
  }
  return run;
}

}  // namespace wick
