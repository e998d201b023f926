#include "commands/agent/enroll/credential_text.h"

#include <algorithm>
#include <optional>
#include <string>

#include "api/http_client.h"
#include "api/request_head.h"
#include "commands/agent/enroll/bootstrap_headers.h"
#include "commands/agent/enroll/config_url.h"
#include "commands/agent/enroll/host_file_edits.h"
#include "commands/agent/enroll/reply_values.h"
#include "commands/agent/enroll/reuse_token.h"

namespace wick {
namespace {

// The environment variable whose value holds the token, and the token
// within that value as `--reuse` takes it.
struct CredentialVariable {
  std::string_view member;
  std::string_view name;
  std::optional<std::string> (*token_in_value)(std::string_view value);
};

std::optional<std::string> whole_value(std::string_view value) {
  if (value.empty()) return std::nullopt;
  return std::string(value);
}

Status check_env_credential(EnrollKind kind, std::string_view text, const CredentialVariable& variable) {
  const std::string what = "the enrollment response's " + std::string(variable.member);
  const std::optional<std::string> read_back = reuse_token(kind, text);
  if (!read_back) return Error(what + " has no " + std::string(variable.name) + " line with a token");
  const std::optional<std::string> value = env_text_value(text, variable.name);
  const std::optional<std::string> agents = value ? variable.token_in_value(*value) : std::nullopt;
  if (agents != read_back) {
    return Error(what + " sets " + std::string(variable.name) +
                 " twice, quoted or with a '\\' escape, so that --reuse would present another token than the "
                 "agent's");
  }
  return {};
}

// "sets GLIMMERWICK_CONFIG_URL to a URL {why}, ..." when `url` names no
// place the agent can fetch its pipeline from.
std::optional<std::string> unfetchable_config_url(std::string_view url) {
  const Result<ConfigUrl> read = read_config_url(url);
  if (read) return std::nullopt;
  return "sets GLIMMERWICK_CONFIG_URL to a URL " + read.error().to_string() +
         ", which the agent cannot fetch its pipeline from";
}

// The agent fetches its pipeline from the config URL: one that names no
// place it can fetch from leaves it without one, whatever token the URL
// holds.
Status check_config_url_form(std::string_view text) {
  const std::optional<std::string> url = env_text_value(text, "GLIMMERWICK_CONFIG_URL");
  if (!url) return {};
  if (const std::optional<std::string> why = unfetchable_config_url(*url)) {
    return Error("the enrollment response's environment " + *why);
  }
  return {};
}

// Whether the config URL holds the token before its /pipeline.conf with a
// query or fragment after it, where --reuse does not look for it.
bool token_before_query(std::string_view text) {
  const std::optional<std::string> url = env_text_value(text, "GLIMMERWICK_CONFIG_URL");
  const std::size_t query = url ? url->find_first_of("?#") : std::string::npos;
  return query != std::string::npos && logstash_token_from_url(std::string_view(*url).substr(0, query));
}

const char* const kTokenBeforeQuery =
    "the enrollment response's environment sets GLIMMERWICK_CONFIG_URL with a '?' or '#' after its /pipeline.conf";

// The agent requests its configuration at the config URL as it stands,
// while --reuse takes the token out of it and sends it percent-encoded as
// one path segment: a '?' or '#' ends the agent's path before the token,
// and a '%' escape in the token is decoded by the server from the agent's
// request but sent as "%25" by the probe, so that the two carry different
// tokens.
Status check_config_url(std::string_view text) {
  const std::optional<std::string> url = env_text_value(text, "GLIMMERWICK_CONFIG_URL");
  const std::optional<std::string> token = url ? logstash_token_from_url(*url) : std::nullopt;
  if (!token || url->find_first_of("?#") != std::string::npos || token->find('%') != std::string_view::npos) {
    return Error(
        "the enrollment response's environment sets GLIMMERWICK_CONFIG_URL with a '?' or '#', or a '%' in its "
        "token, so that --reuse would present another token than the agent's");
  }
  return {};
}

// Vector loads the bootstrap as TOML and sends the value of its
// Authorization header, while --reuse reads the header's line as text: the
// two must give the same token, whatever escapes, comments, multi-line
// strings or further tables the text holds.
Status check_vector_bootstrap(std::string_view text) {
  const std::string what = "the enrollment response's bootstrap";
  const std::optional<std::string> read_back = reuse_token(EnrollKind::Vector, text);
  if (!read_back) return Error(what + " has no Authorization = \"Bearer ...\" line with a token");
  const BootstrapHeaders headers = read_bootstrap_headers(text);
  if (!headers.parsed) {
    const std::string where = headers.error_line ? " (line " + std::to_string(*headers.error_line) + ")" : "";
    return Error(what + " is not TOML" + where + ", so that Vector could not load it");
  }
  const std::string sent = "Bearer " + *read_back;
  const bool same = !headers.authorization.empty() &&
                    std::ranges::all_of(headers.authorization, [&](const auto& value) { return value == sent; });
  if (!same) {
    return Error(what + " gives Vector another Authorization header than the one --reuse reads from its " +
                 "Authorization = \"Bearer ...\" line");
  }
  // Vector puts environment variables in place of "$NAME" and "${NAME}",
  // and '$' in place of "$$", before it reads the text as TOML.
  if (read_back->find('$') != std::string::npos) {
    return Error(what + " has a '$' in its token, which Vector reads as an environment variable, so that --reuse " +
                 "would present another token than the agent's");
  }
  return {};
}

}  // namespace

Result<std::optional<std::string>> check_credential_text(EnrollKind kind, std::string_view text, bool reuse) {
  switch (kind) {
    case EnrollKind::Telegraf:
      WICK_TRY(check_env_credential(kind, text, {"env", "TELEGRAF_CONTROLLER_TOKEN", whole_value}));
      break;
    case EnrollKind::Logstash:
      WICK_TRY(check_config_url_form(text));
      // The agent fetches from such a URL; a run with --reuse, which finds
      // no token there, would enroll the host anew at every later run.
      if (token_before_query(text)) {
        if (reuse) {
          return Error(std::string(kTokenBeforeQuery) +
                       ", while --reuse reads the token only from a URL that ends in /pipeline.conf");
        }
        return std::optional<std::string>(
            std::string(kTokenBeforeQuery) +
            ", where --reuse does not read the token: a later run with --reuse enrolls the host anew");
      }
      WICK_TRY(check_env_credential(kind, text, {"environment", "GLIMMERWICK_CONFIG_URL", logstash_token_from_url}));
      WICK_TRY(check_config_url(text));
      break;
    case EnrollKind::Vector:
      WICK_TRY(check_vector_bootstrap(text));
      break;
    case EnrollKind::GlimmerwickAgent:
      break;
  }
  return std::optional<std::string>();
}

Status check_reuse_config_url(std::string_view path, std::string_view file_text) {
  const std::optional<std::string_view> url = config_url_from_env(file_text);
  if (!url || url->starts_with('"') || url->starts_with('\'')) return {};
  if (const std::optional<std::string> why = unfetchable_config_url(*url)) {
    return Error(std::string(path) + " " + *why + ": correct the line, or remove the file to enroll anew");
  }
  return {};
}

Status check_reuse_probe(EnrollKind kind, std::string_view member, std::string_view text, std::string_view agent_url) {
  const std::optional<std::string> token = reuse_token(kind, text);
  if (!token) return {};
  const std::size_t size =
      request_head_size(reuse_probe(kind, *token), without_trailing_slashes(std::string(agent_url)), std::nullopt);
  if (Status fits = check_request_head_size(size); !fits) {
    // A member that is the token itself is not said to hold one.
    const std::string what = member == "token" ? "token is" : std::string(member) + " holds a token";
    return std::move(fits).error().context("the enrollment response's " + what + " too long for the --reuse probe");
  }
  return {};
}

}  // namespace wick
