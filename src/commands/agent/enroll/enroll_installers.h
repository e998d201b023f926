// The Vector and Logstash sides of `agent enroll`: what they write after
// the listener has answered, with `--out` or below `--root`.
//
// Everything the installers read on the host (the files they edit, the
// certificate, key and CA sources) is read and checked before the
// enrollment request, so that a refused file uses up no token. Certificate,
// key and CA sources are read within kPemFileLimit.
//
// Below `--root`, a file reached through a symbolic link that leads out of
// the root is refused, before the request and again when it is written, so
// that an image's links cannot send the token onto this machine. With the
// root "/" no link leads out, and a link's target is replaced.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/agent/agent_family.h"
#include "commands/agent/enroll/enrollment_reply.h"
#include "core/error.h"
#include "core/json_fwd.h"

namespace wick {

struct CommandContext;

// Where an installed Logstash finds the CA of `--ca-cert`, as the
// enrollment request names it.
inline constexpr std::string_view kLogstashCaHostPath = "/etc/logstash/glimmerwick/ca.pem";

// One identity file copied below the root; no bytes when source and
// destination are the same file (listed, not copied).
struct IdentityCopy {
  std::filesystem::path destination;
  std::optional<std::string> bytes;
};

// What an installer read before the request.
struct HostInputs {
  std::filesystem::path root;
  std::optional<gid_t> group;
  // Logstash only: logstash.yml and its text.
  std::filesystem::path settings_path;
  std::string settings;
  // The environment file and its text; empty for a missing file.
  std::filesystem::path env_path;
  std::string env;
  std::vector<IdentityCopy> copies;
};

// The inputs of `vector` or `logstash` without `--out`; nullopt for every
// other enrollment. Notes on standard error when the service's group is
// missing.
Result<std::optional<HostInputs>> read_host_inputs(const CommandContext& ctx, const AgentEnroll& args);

// Writes the checked bootstrap to `--out`, or installs it with `host`.
Status enroll_vector(const CommandContext& ctx, const AgentEnroll& args, const Json& reply, const std::string& hostname,
                     const std::optional<HostInputs>& host, const std::string& bootstrap);

// Writes the checked environment block to `--out`, or edits the installed
// Logstash.
Status enroll_logstash(const CommandContext& ctx, const AgentEnroll& args, const Json& reply,
                       const std::string& hostname, const std::optional<HostInputs>& host,
                       const EnrollmentTexts& texts);

// A text member of the reply, or "".
std::string reply_text(const Json& reply, std::string_view member);

// The `--out` form of every enrollment: `bytes` written to `--out`, then
// the reply in JSON mode, else "enrolled {host} as {instance id}[ (pending
// approval)]; wrote {path}".
Status write_out_and_report(const CommandContext& ctx, const AgentEnroll& args, const Json& reply,
                            const std::string& hostname, std::string_view bytes);

}  // namespace wick
