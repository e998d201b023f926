#include "commands/agent/enroll/credential_text.h"

#include <optional>
#include <string>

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

std::optional<std::string> token_in_config_url(std::string_view url) {
  const std::optional<std::string_view> token = logstash_token_from_url(url);
  if (!token) return std::nullopt;
  return std::string(*token);
}

Status check_env_credential(EnrollKind kind, std::string_view text, const CredentialVariable& variable) {
  const std::string what = "the enrollment response's " + std::string(variable.member);
  const std::optional<std::string> read_back = reuse_token(kind, text);
  if (!read_back) return Error(what + " has no " + std::string(variable.name) + " line with a token");
  const std::optional<std::string> value = env_text_value(text, variable.name);
  const std::optional<std::string> agents = value ? variable.token_in_value(*value) : std::nullopt;
  if (agents != read_back) {
    return Error(what + " sets " + std::string(variable.name) +
                 " twice or quoted, so that --reuse would present another token than the agent's");
  }
  return {};
}

}  // namespace

Status check_credential_text(EnrollKind kind, std::string_view text) {
  switch (kind) {
    case EnrollKind::Telegraf:
      return check_env_credential(kind, text, {"env", "TELEGRAF_CONTROLLER_TOKEN", whole_value});
    case EnrollKind::Logstash:
      return check_env_credential(kind, text, {"environment", "GLIMMERWICK_CONFIG_URL", token_in_config_url});
    case EnrollKind::Vector:
      if (reuse_token(kind, text)) return {};
      return Error("the enrollment response's bootstrap has no Authorization = \"Bearer ...\" line with a token");
    case EnrollKind::GlimmerwickAgent:
      return {};
  }
  return {};
}

}  // namespace wick
