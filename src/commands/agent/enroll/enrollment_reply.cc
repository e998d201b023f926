/*
 * Turns an enrollment reply into the texts one kind of agent needs, or into a refusal.
 * read_enrollment_reply picks a reader by kind; each reader fetches its members, checks them and
 * builds the text, and the first failure ends the whole read. The credential check and the reuse
 * probe then run over the finished text rather than over the raw reply, so they judge what the
 * caller receives. Nothing here writes a file.
 */
#include "commands/agent/enroll/enrollment_reply.h"

#include <optional>

#include "api/agent_url.h"
#include "api/http_client.h"
#include "commands/agent/enroll/credential_text.h"
#include "commands/agent/enroll/reply_values.h"
#include "core/json.h"
#include "output/terminal_text.h"

namespace wick {
namespace {

// A member of the wrong type, such as a number, gets this refusal too, while an empty string
// passes and is left to the later checks.
Result<std::string> required_text(const Json& reply, std::string_view member) {
  const Json& value = member_or_null(reply, member);
  if (!value.is_string()) return Error("the enrollment response has no " + std::string(member));
  return value.get<std::string>();
}

Result<EnrollmentTexts> read_vector_reply(const Json& reply) {
  WICK_ASSIGN(std::string bootstrap, required_text(reply, "bootstrap"));
  // Has to come before the return, which moves the string away.
  WICK_TRY(check_reply_document("bootstrap", bootstrap));
  return EnrollmentTexts{std::move(bootstrap), {}, std::nullopt};
}

Result<EnrollmentTexts> read_logstash_reply(const Json& reply) {
  WICK_ASSIGN(const std::string environment, required_text(reply, "environment"));
  // Both members are fetched before either is checked, so a reply lacking this one is refused for
  // that even when its environment is bad as well.
  WICK_ASSIGN(std::string settings_block, required_text(reply, "settings_block"));
  // The text the check hands back is what gets written, not the member as it came; the settings
  // block below is only checked and passed on unchanged.
  WICK_ASSIGN(std::string written, check_reply_environment("environment", environment));
  WICK_TRY(check_reply_document("settings_block", settings_block));
  return EnrollmentTexts{std::move(written), std::move(settings_block), std::nullopt};
}

}  // namespace

Status check_agent_url_for_env(const std::string& agent_url) {
  const std::optional<std::string> problem = bare_env_value_problem(agent_url);
  if (!problem) return {};
  return Error("the agent URL " + terminal_text(url_for_display(agent_url)) +
               " cannot be written into an environment file: it " + *problem);
}

namespace {

// Telegraf's environment: the reply's `env` text when it has one (its CR LF
// line ends written LF), else TELEGRAF_CONTROLLER_TOKEN and
// GLIMMERWICK_INSTANCE_ID lines, the instance id empty when the reply has
// none (an enrollment awaiting approval).
Result<std::string> telegraf_env_text(const Json& reply) {
  const Json& env = member_or_null(reply, "env");
  // A string here wins outright, even an empty one: `token` and `instance_id` are then not read.
  if (env.is_string()) return check_reply_environment("env", env.get_ref<const std::string&>());
  WICK_ASSIGN(const std::string token,
              reply_env_line(reply, "token", "TELEGRAF_CONTROLLER_TOKEN", ReplyValue::kRequired));
  WICK_ASSIGN(const std::string instance_id,
              reply_env_line(reply, "instance_id", "GLIMMERWICK_INSTANCE_ID", ReplyValue::kOptional));
  // Joined without a separator, so each part has to bring its own line end.
  return token + instance_id;
}

// The environment of the Glimmerwick agent: the listener URL it enrolled
// with, its token and its instance id (empty when the reply has none).
Result<std::string> product_agent_env(const Json& reply, const std::string& agent_url) {
  // The URL goes into the text below without quotes or escapes, so it must pass this first.
  WICK_TRY(check_agent_url_for_env(agent_url));
  WICK_ASSIGN(const std::string token,
              reply_env_line(reply, "token", "GLIMMERWICK_AGENT_TOKEN", ReplyValue::kRequired));
  WICK_ASSIGN(const std::string instance_id,
              reply_env_line(reply, "instance_id", "GLIMMERWICK_INSTANCE_ID", ReplyValue::kOptional));
  return "GLIMMERWICK_SERVER_URL=" + agent_url + "\n" + token + instance_id;
}

// The reply member whose text carries the token `--reuse` presents.
std::string_view credential_member(EnrollKind kind, const Json& reply) {
  switch (kind) {
    case EnrollKind::Telegraf:
      // Must stay the same test as in telegraf_env_text, or the name returned would be of a member
      // the text was not built from.
      return member_or_null(reply, "env").is_string() ? "env" : "token";
    case EnrollKind::Logstash:
      return "environment";
    case EnrollKind::Vector:
      return "bootstrap";
    case EnrollKind::GlimmerwickAgent:
      return "token";
  }
  // Reached only when `kind` holds a value outside the cases above.
  return "token";
}

}  // namespace

Result<EnrollmentTexts> read_enrollment_reply(EnrollKind kind, const Json& reply, const std::string& agent_url,
                                              bool reuse) {
  EnrollmentTexts texts;
  switch (kind) {
    case EnrollKind::Telegraf: {
      WICK_ASSIGN(texts.written, telegraf_env_text(reply));
      break;
    }
    case EnrollKind::GlimmerwickAgent: {
      WICK_ASSIGN(texts.written, product_agent_env(reply, agent_url));
      break;
    }
    case EnrollKind::Vector: {
      WICK_ASSIGN(texts, read_vector_reply(reply));
      break;
    }
    case EnrollKind::Logstash: {
      WICK_ASSIGN(texts, read_logstash_reply(reply));
      break;
    }
  }
  // Set after the switch because the Vector and Logstash cases assign the whole struct, which
  // would wipe an earlier note.
  WICK_ASSIGN(texts.note, check_credential_text(kind, texts.written, reuse));
  // Runs with or without `reuse`, so a first enrollment is refused as well when its text fails the
  // probe.
  WICK_TRY(check_reuse_probe(kind, credential_member(kind, reply), texts.written, agent_url));
  return texts;
}

}  // namespace wick
