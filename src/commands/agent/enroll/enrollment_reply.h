// What an enrollment reply gives the host to write, read and checked
// before anything is written, so that a reply the agent could not run with
// leaves every earlier file as it was.
#pragma once

#include <optional>
#include <string>

#include "core/error.h"
#include "core/json_fwd.h"
#include "grammar/value_enums.h"

namespace wick {

struct EnrollmentTexts {
  // Telegraf's and the Glimmerwick agent's environment text, Vector's
  // bootstrap, or Logstash's environment block: what `--out` receives.
  std::string written;
  // Logstash only: the block for logstash.yml.
  std::string settings_block;
  // What the operator should know of the texts (check_credential_text).
  std::optional<std::string> note;
};

// The texts of `reply` for `kind`, each checked against its alphabet
// (reply_values.h) and for the credential `--reuse` reads back
// (credential_text.h), as an enrollment with `--reuse` (`reuse`) or
// without needs it. A refusal names the member, never its value.
Result<EnrollmentTexts> read_enrollment_reply(EnrollKind kind, const Json& reply, const std::string& agent_url,
                                              bool reuse);

// Why the agent URL cannot be written bare into an environment file, as a
// refusal; success when it can.
Status check_agent_url_for_env(const std::string& agent_url);

}  // namespace wick
