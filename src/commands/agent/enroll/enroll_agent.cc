#include "commands/agent/enroll/enroll_agent.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <optional>

#include "api/agent_url.h"
#include "api/api_client.h"
#include "api/http_client.h"
#include "api/plain_http.h"
#include "commands/agent/enroll/credential_text.h"
#include "commands/agent/enroll/enroll_installers.h"
#include "commands/agent/enroll/enrollment_reply.h"
#include "commands/agent/enroll/reply_values.h"
#include "commands/agent/enroll/reuse_token.h"
#include "commands/framework/arg_files.h"
#include "commands/framework/command_context.h"
#include "core/bounded_read.h"
#include "core/client_version.h"
#include "core/io_error.h"
#include "core/json.h"
#include "core/unicode.h"
#include "grammar/usage_error.h"
#include "output/print.h"

namespace wick {
namespace {

Result<std::string> this_host_name() {
  char name[HOST_NAME_MAX + 1] = {};
  if (::gethostname(name, sizeof name - 1) != 0) {
    return Error("cannot read this machine's host name: " + io_error_text(errno) + "; give --hostname");
  }
  return std::string(name);
}

Result<std::string> agent_url_for(const CommandContext& ctx, const AgentEnroll& args) {
  if (args.agent_url) return *args.agent_url;
  if (auto server = ApiClient(ctx.client).transport_base_url()) return default_agent_url(*server);
  return usage_error("no agent URL: give --agent-url or log in");
}

// The warning that a token goes over plain HTTP to a host beyond loopback:
// given once for the listener, before the first request, as every other
// request of the program gives it for the server, and once for the host
// the enrolled agent fetches its configuration from with its own token,
// unless that is the listener's.
class PlainHttpWarning {
 public:
  explicit PlainHttpWarning(std::string_view agent_url) : listener_host_(plain_http_host(agent_url)) {}

  void before_request(const CommandContext& ctx) {
    if (listener_host_ && !warned_) warn(ctx, *listener_host_);
  }

  void before_writing(const CommandContext& ctx, std::string_view config_url) {
    const std::optional<std::string> host = plain_http_host(config_url);
    if (host && host != warned_) warn(ctx, *host);
  }

 private:
  void warn(const CommandContext& ctx, const std::string& host) {
    print_stderr_line(ctx, plain_http_warning(host));
    warned_ = host;
  }

  std::optional<std::string> listener_host_;
  std::optional<std::string> warned_;
};

// The client certificate and key are read for the connection: joined to the
// start directory as every file of the command line is.
AgentEndpoint endpoint_for(const CommandContext& ctx, const AgentEnroll& args, const std::string& agent_url,
                           bool with_client_cert) {
  AgentEndpoint endpoint{agent_url, std::nullopt};
  if (with_client_cert && args.cert && args.key) {
    endpoint.client_cert = ClientCertPaths{ctx.cwd / *args.cert, ctx.cwd / *args.key};
  }
  return endpoint;
}

// A path for the request body: joined and made absolute, "." and ".."
// resolved without touching the file system.
std::string absolute_text(const CommandContext& ctx, const std::string& path) {
  std::error_code ec;
  const std::filesystem::path joined = ctx.cwd / path;
  std::filesystem::path absolute = std::filesystem::absolute(joined, ec);
  return ec ? joined.string() : absolute.lexically_normal().string();
}

Json request_body(const CommandContext& ctx, const AgentEnroll& args, const std::string& hostname) {
  Json body = {{"hostname", hostname}, {"os", "linux"}, {"arch", "x86_64"}};
  switch (args.agent) {
    case EnrollKind::Telegraf:
      body["tls_cert"] = args.cert ? Json(absolute_text(ctx, *args.cert)) : Json();
      body["tls_key"] = args.key ? Json(absolute_text(ctx, *args.key)) : Json();
      break;
    case EnrollKind::Vector:
      body["ca_file"] = args.ca_cert ? Json(*args.ca_cert) : Json();
      break;
    case EnrollKind::Logstash:
      body["ca_file"] = args.ca_cert ? Json(std::string(kLogstashCaHostPath)) : Json();
      break;
    case EnrollKind::GlimmerwickAgent:
      body["version"] = std::string(kClientVersion);
      break;
  }
  return body;
}

std::string kind_text(EnrollKind kind) { return std::string(ValueEnum<EnrollKind>::name(kind)); }

enum class Probe { kEnroll, kStillEnrolled };

// Asks the listener whether the token of the `--out` file still counts.
Result<Probe> probe_earlier_enrollment(const CommandContext& ctx, const AgentEnroll& args, const std::string& agent_url,
                                       PlainHttpWarning& plain_http) {
  const std::string path = (ctx.cwd / *args.out).string();
  auto text = read_file_within(path, kHostSettingsFileLimit);
  // Past its bound the file is there but unread: enrolling anew would add
  // a second agent and use a token, so it stops as the host files do.
  if (!text && text.error().cause<FileTooLarge>() != nullptr) return std::move(text).error().context("reading " + path);
  if (!text || !is_valid_utf8(*text)) return Probe::kEnroll;
  if (args.agent == EnrollKind::GlimmerwickAgent) {
    return usage_error("--reuse supports telegraf, vector and logstash");
  }
  if (args.agent == EnrollKind::Logstash) WICK_TRY(check_reuse_config_url(path, *text));
  const auto token = reuse_token(args.agent, *text);
  if (!token) return Probe::kEnroll;
  ApiRequest probe = reuse_probe(args.agent, *token);
  // The Logstash listener authenticates the probe by its path alone.
  probe.agent = endpoint_for(ctx, args, agent_url, args.agent != EnrollKind::Logstash);
  plain_http.before_request(ctx);
  WICK_ASSIGN(ApiResponse reply, ApiClient(ctx.client).send_with_retry(std::move(probe)));
  return reply.status == 401 ? Probe::kEnroll : Probe::kStillEnrolled;
}

Result<Json> send_enrollment(const CommandContext& ctx, const AgentEnroll& args, const std::string& agent_url,
                             const std::string& hostname, PlainHttpWarning& plain_http) {
  ApiRequest request = with_json_body(ApiRequest(HttpMethod::Post, "/agent/v1/" + kind_text(args.agent) + "/enroll"),
                                      request_body(ctx, args, hostname));
  request.headers.emplace_back("authorization", "Bearer " + args.token);
  request.headers.emplace_back("accept", "application/json");
  request.agent = endpoint_for(ctx, args, agent_url, true);
  plain_http.before_request(ctx);
  WICK_ASSIGN(ApiResponse response, ApiClient(ctx.client).send_checked(std::move(request)));
  auto reply = parse_json(response.body);
  // The body is not shown: it would carry the new agent token.
  if (!reply) return Error("the enrollment response is not JSON");
  return std::move(*reply);
}

Status write_env_text(const CommandContext& ctx, const AgentEnroll& args, const Json& reply,
                      const std::string& hostname, const std::string& text) {
  if (!args.out) return print_outside_text(ctx, text);
  return write_out_and_report(ctx, args, reply, hostname, text);
}

// A reply refused after the listener took the enrollment token: the token
// may be spent, perhaps on a host now registered, and the agent's earlier
// file is what still works. Says which file was kept and what to do.
Error reply_refused(const CommandContext& ctx, const AgentEnroll& args, const std::string& hostname, const Error& why) {
  std::string kept;
  if (args.out) {
    const std::filesystem::path out = ctx.cwd / *args.out;
    std::error_code ec;
    if (std::filesystem::exists(out, ec)) kept = " (" + out.string() + " kept as it was)";
  }
  return Error(why.to_string() + "; nothing was written" + kept +
               ", but the enrollment token may have been used: `wickctl agents` shows whether " + hostname +
               " registered; to enroll again, use a new enrollment token");
}

}  // namespace

Result<int> enroll_agent(const CommandContext& ctx, const AgentEnroll& args) {
  std::string hostname;
  if (args.hostname) {
    hostname = *args.hostname;
  } else {
    WICK_ASSIGN(hostname, this_host_name());
  }
  WICK_ASSIGN(const std::string agent_url, agent_url_for(ctx, args));
  // The agent's environment file carries the URL: one that cannot stand
  // there is refused before the enrollment token is used.
  if (args.agent == EnrollKind::GlimmerwickAgent) WICK_TRY(check_agent_url_for_env(agent_url));
  PlainHttpWarning plain_http(agent_url);
  if (args.reuse && args.out) {
    WICK_ASSIGN(Probe probe, probe_earlier_enrollment(ctx, args, agent_url, plain_http));
    if (probe == Probe::kStillEnrolled) {
      WICK_TRY(print_line(ctx, hostname + " is still enrolled; kept " + (ctx.cwd / *args.out).string()));
      return 0;
    }
  }
  WICK_ASSIGN(const std::optional<HostInputs> host, read_host_inputs(ctx, args));
  WICK_ASSIGN(const Json reply, send_enrollment(ctx, args, agent_url, hostname, plain_http));
  auto texts = read_enrollment_reply(args.agent, reply, agent_url, args.reuse);
  if (!texts) return reply_refused(ctx, args, hostname, texts.error());
  if (texts->note) print_stderr_line(ctx, "note: " + *texts->note);
  switch (args.agent) {
    case EnrollKind::Vector:
      WICK_TRY(enroll_vector(ctx, args, reply, hostname, host, texts->written));
      break;
    case EnrollKind::Logstash:
      plain_http.before_writing(ctx, env_text_value(texts->written, "GLIMMERWICK_CONFIG_URL").value_or(""));
      WICK_TRY(enroll_logstash(ctx, args, reply, hostname, host, *texts));
      break;
    case EnrollKind::Telegraf:
    case EnrollKind::GlimmerwickAgent:
      WICK_TRY(write_env_text(ctx, args, reply, hostname, texts->written));
      break;
  }
  return 0;
}

}  // namespace wick
