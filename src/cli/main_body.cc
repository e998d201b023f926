#include "cli/main_body.h"

#include <exception>
#include <new>
#include <string>

#include "api/api_error.h"
#include "api/certificate_refused.h"
#include "api/http_client.h"
#include "cli/cli_grammar.h"
#include "cli/config.h"
#include "cli/environment.h"
#include "cli/plain_http_notice.h"
#include "commands/framework/dispatch.h"
#include "core/client_version.h"
#include "core/json.h"
#include "grammar/parser.h"
#include "grammar/usage_error.h"
#include "output/byte_stream.h"
#include "output/diagnostic_text.h"
#include "output/print.h"
#include "output/terminal_text.h"

namespace wick {
namespace {

// An error's text can quote a server, a file or a plug-in module: it is
// shown escaped, its line breaks kept (some errors are several lines). A
// server's text is laid into it as one line where the error is made.
std::string error_line(const Error& error) { return "error: " + terminal_text(error.to_string(), LineFeeds::Keep); }

// "error: " and the message with all its causes, in one write; a failure
// of the write is ignored.
void report_plain_error(ByteWriter& stderr, const Error& error) { (void)stderr.write_all(error_line(error) + "\n"); }

// The status of a failure outside the command path, reported as a plain
// error; a reader that went away wants nothing more: no message.
int finish_plain(ByteWriter& stderr, const Error& error) {
  if (!error.cause<ReaderGone>()) report_plain_error(stderr, error);
  return exit_code_of(error);
}

// What to check, for every command but `login`, which has an option of its
// own: the CA is kept with the context that login saves.
constexpr std::string_view kPrivateCaHint =
    "If the server uses a private CA, log in with `wickctl login --ca-cert FILE`, or set WICKCTL_CA_CERT.";
constexpr std::string_view kApiTokenRefused =
    "The server refused the API token: log in again with `wickctl login`, or set WICKCTL_TOKEN.";

// The report of an error that the command returned. A refusal's message
// and diagnostics are the server's text, one line each. A refused token
// or certificate is followed by what to do about it.
void report_command_error(const CommandContext& ctx, const Error& error) {
  const ApiError* api = error.cause<ApiError>();
  if (!api) {
    print_stderr_line(ctx, error_line(error));
    if (error.cause<CertificateRefused>()) print_stderr_line(ctx, kPrivateCaHint);
    return;
  }
  if (ctx.json) (void)print_json(ctx, api->body);
  print_stderr_line(ctx, "error: " + terminal_text(api_error_message(*api)));
  if (api->api_token_refused) print_stderr_line(ctx, kApiTokenRefused);
  for (const Diagnostic& d : api->diagnostics) print_stderr_line(ctx, "  " + format_diagnostic(d));
}

// Every command but `login` and `context`: settings, client, context,
// command.
int run_command_path(const Cli& cli, ProcessIo& io, const Environment& env) {
  auto prepared = [&]() -> Result<std::shared_ptr<const HttpTransport>> {
    WICK_ASSIGN(Config config, load_config(env.config_path, io.cwd));
    // A relative CA file is the one below the run's working directory.
    auto ca_cert = resolve_ca_cert(config, cli.global.context, env);
    if (ca_cert) ca_cert = located_in(io.cwd, *ca_cert);
    WICK_ASSIGN(ServerAndToken settings, resolve_server_and_token(config, cli.global.context, env));
    const bool has_token = settings.token.has_value();
    WICK_ASSIGN(auto client, build_http_client(settings.server, settings.token, ca_cert));
    return has_token ? with_plain_http_notice(std::move(client), *io.stderr) : client;
  }();
  if (!prepared) {
    report_plain_error(*io.stderr, prepared.error());
    return 1;
  }
  CommandContext ctx{.cwd = io.cwd,
                     .cache_dir = located_in(io.cwd, env.cache_dir),
                     .poll_interval = env.poll_interval,
                     .client = std::move(prepared).value(),
                     .stdout = *io.stdout,
                     .stderr = *io.stderr,
                     .stdin = *io.stdin,
                     .stdin_is_terminal = io.stdin_is_terminal,
                     .stdout_is_terminal = io.stdout_is_terminal,
                     .json = cli.global.output == OutputFormat::Json,
                     .no_wait = cli.global.no_wait};
  return finish_command(ctx, run_command(ctx, cli.command));
}

}  // namespace

int finish_command(const CommandContext& ctx, const Result<int>& outcome) {
  int status = 0;
  if (outcome) {
    status = *outcome;
  } else {
    status = exit_code_of(outcome.error());
    // A reader that went away wants nothing more: no message.
    if (!outcome.error().cause<ReaderGone>()) report_command_error(ctx, outcome.error());
  }
  (void)ctx.stdout.flush();
  return status;
}

int exit_code_of(const Error& error) {
  if (error.cause<UsageError>()) return 2;
  if (error.cause<ReaderGone>()) return kExitReaderGone;
  if (const ApiError* api = error.cause<ApiError>()) {
    return api->status == 409 || api->status == 412 || api->status == 422 ? 3 : 1;
  }
  return 1;
}

int run_guarded(ByteWriter& stderr, const std::function<int()>& body) {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    (void)stderr.write_all("error: out of memory\n");
  } catch (const std::exception& e) {
    (void)stderr.write_all(std::string("error: ") + e.what() + "\n");
  } catch (...) {
    (void)stderr.write_all("error: unexpected failure\n");
  }
  return 1;
}

int run_command_line(const std::vector<std::string>& args, ProcessIo io, const EnvLookup& variables) {
  CommandDef grammar = cli_command_on_demand();
  // `--version` shows the version and the commit.
  grammar.version = std::string(kClientVersion) + " (" + std::string(kClientCommit) + ")";
  auto cli = [&]() -> Result<Cli> {
    WICK_ASSIGN(Matches matches, parse_command_line(grammar, args, variables));
    return cli_from_matches(matches);
  }();
  if (!cli) {
    const ParseError* parse = cli.error().cause<ParseError>();
    if (!parse) {
      // A family's reader failed in its own terms.
      report_plain_error(*io.stderr, cli.error());
      return 2;
    }
    if (!parse->is_request()) {
      (void)io.stderr->write_all(parse->text());
      return parse->exit_status();
    }
    // Help or the version is the output asked for: a failed write fails the
    // run, as any command's does.
    const Status shown = io.stdout->write_all(parse->text());
    if (!shown) return finish_plain(*io.stderr, shown.error());
    return parse->exit_status();
  }

  const Environment env = capture_environment(variables);
  // `login` and `context` run on the configuration alone, before any
  // client is prepared.
  const RunWithoutClient without_client = run_without_client(cli->command);
  if (!without_client) return run_command_path(*cli, io, env);
  const Status done = without_client(*cli, io, env);
  if (done) return 0;
  return finish_plain(*io.stderr, done.error());
}

}  // namespace wick
