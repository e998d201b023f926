/*
 * Installs what an enrollment returns on a Vector or Logstash host, or writes it to the `--out`
 * file. The work has two phases around the enrollment request: read_host_inputs gathers and checks
 * the host's files first, so that a refusal there costs no token, and enroll_vector or
 * enroll_logstash later writes from that snapshot plus the reply. HostInputs carries the root, the
 * service group, the identity copies and the texts to edit from one phase to the other. Without
 * HostInputs the installers fall back to write_out_and_report. Paths are gathered in the order of
 * writing and end up in the "enrolled ..." line.
 */
#include "commands/agent/enroll/enroll_installers.h"

#include <system_error>

#include "commands/agent/enroll/entry_texts.h"
#include "commands/agent/enroll/group_lookup.h"
#include "commands/agent/enroll/host_file_edits.h"
#include "commands/framework/command_context.h"
#include "core/atomic_file.h"
#include "core/bounded_read.h"
#include "core/file_context.h"
#include "core/io_error.h"
#include "core/json.h"
#include "core/text.h"
#include "output/print.h"
#include "output/terminal_text.h"

namespace wick {
namespace {

// Owner reads and writes, group reads, others get nothing: the service reaches its credentials
// through the group that service_group finds.
constexpr mode_t kCredentialMode = 0640;
constexpr mode_t kDropInMode = 0644;

constexpr std::string_view kVectorBootstrap = "/etc/vector/glimmerwick.toml";
constexpr std::string_view kVectorCert = "/etc/vector/glimmerwick/cert.pem";
constexpr std::string_view kVectorKey = "/etc/vector/glimmerwick/key.pem";
constexpr std::string_view kVectorEnv = "/etc/default/vector";
constexpr std::string_view kVectorDropIn = "/etc/systemd/system/vector.service.d/glimmerwick.conf";
// In systemd an empty assignment clears a list setting, so ExecStartPre= and ExecReload= drop the
// unit's own commands. An interval of 0 turns start rate limiting off, so a unit that keeps
// failing is still restarted, 10 seconds apart. The limit appears twice because older systemd
// reads it as StartLimitInterval in [Service].
constexpr std::string_view kDropInText =
    "# Written by Glimmerwick enrollment (docs/agents/vector.md \u00a72).\n"
    "[Unit]\n"
    "StartLimitIntervalSec=0\n"
    "\n"
    "[Service]\n"
    "ExecStartPre=\n"
    "ExecReload=\n"
    "RestartSec=10s\n"
    "StartLimitInterval=0\n";

constexpr std::string_view kLogstashSettings = "/etc/logstash/logstash.yml";
constexpr std::string_view kLogstashCert = "/etc/logstash/glimmerwick/cert.pem";
constexpr std::string_view kLogstashKey = "/etc/logstash/glimmerwick/key.pem";
// In order of preference: logstash_env_path takes the first whose directory exists.
constexpr std::array<std::string_view, 2> kLogstashEnvCandidates = {"/etc/default/logstash", "/etc/sysconfig/logstash"};

// The leading slashes must go, because joining an absolute path with operator/ would discard the
// root. With root "/mnt/img", "/etc/default/vector" becomes "/mnt/img/etc/default/vector".
std::filesystem::path below_root(const std::filesystem::path& root, std::string_view host_path) {
  while (!host_path.empty() && host_path.front() == '/') host_path.remove_prefix(1);
  return root / host_path;
}

// The file's bytes; "" when it does not exist. Any other failure stops.
Result<std::string> read_optional_file(const std::filesystem::path& path) {
  auto bytes = read_file_if_present(path, kHostSettingsFileLimit);
  if (!bytes) return reading_error(std::move(bytes).error(), path);
  // A missing file and an empty one look the same from here on; enroll_vector relies on that when
  // it tests the text with empty().
  return std::move(*bytes).value_or(std::string());
}

// Compares the paths with symbolic links resolved. canonical fails on a path that does not exist,
// so a destination not yet written counts as a different file and gets its copy.
bool same_file(const std::filesystem::path& a, const std::filesystem::path& b) {
  std::error_code ec1, ec2;
  const auto ca = std::filesystem::canonical(a, ec1);
  const auto cb = std::filesystem::canonical(b, ec2);
  return !ec1 && !ec2 && ca == cb;
}

Result<IdentityCopy> read_identity(const CommandContext& ctx, const std::string& source,
                                   const std::filesystem::path& destination) {
  const std::filesystem::path from = ctx.cwd / source;
  // The operator may name the installed file itself as the source. It then carries no bytes, and
  // copy_identities leaves the file untouched but still reports its path.
  if (same_file(from, destination)) return IdentityCopy{destination, std::nullopt};
  auto bytes = read_file_within(from, kPemFileLimit);
  // Named as a file named on the command line is: "{path}: {error}".
  if (!bytes) return std::move(bytes).error().context(from.string());
  return IdentityCopy{destination, std::move(*bytes)};
}

// A write below the root must not reach this machine's own files through a
// symbolic link: "writing {path}: {link} is a symbolic link leading out of
// {root}".
Status refuse_links_out_of_root(const std::filesystem::path& root, const std::filesystem::path& path) {
  return with_writing_context(refuse_links_out_of(root, path), path);
}

// Every file the installer is going to write, checked before the request
// so that a refused one uses up no token.
Status refuse_links_out_of_root(const HostInputs& in, std::vector<std::filesystem::path> paths) {
  // The list is taken by value so that the identity destinations can join the caller's paths and
  // pass through the same check.
  for (const IdentityCopy& copy : in.copies) paths.push_back(copy.destination);
  for (const auto& path : paths) WICK_TRY(refuse_links_out_of_root(in.root, path));
  return {};
}

// A missing group is no reason to stop: both failures print a note and give nullopt, and the
// credentials are then written without a group. The lookup reads the group file below the root,
// whose ids may differ from this machine's.
std::optional<gid_t> service_group(const CommandContext& ctx, const std::filesystem::path& root,
                                   std::string_view name) {
  const std::string consequence = "; the " + std::string(name) + " service may not read the files written for it";
  auto group = lookup_group_id(root, name);
  if (!group) {
    print_stderr_line(ctx, "note: " + group.error().to_string() + consequence);
    return std::nullopt;
  }
  if (!*group) {
    print_stderr_line(ctx,
                      "note: no group " + std::string(name) + " in " + (root / "etc/group").string() + consequence);
  }
  return *group;
}

std::filesystem::path logstash_env_path(const std::filesystem::path& root) {
  for (std::string_view candidate : kLogstashEnvCandidates) {
    const std::filesystem::path path = below_root(root, candidate);
    std::error_code ec;
    // Tests the directory, not the file, since the file may not exist yet. A root with only
    // etc/sysconfig gives etc/sysconfig/logstash; one with neither directory falls through to
    // etc/default/logstash.
    if (std::filesystem::is_directory(path.parent_path(), ec)) return path;
  }
  return below_root(root, kLogstashEnvCandidates.front());
}

Result<HostInputs> read_vector_inputs(const CommandContext& ctx, const AgentEnroll& args) {
  HostInputs in;
  in.root = ctx.cwd / args.root;
  in.group = service_group(ctx, in.root, "vector");
  // The certificate and key are installed only as a pair; with one of them missing, copies stays
  // empty.
  if (args.cert && args.key) {
    WICK_ASSIGN(IdentityCopy cert, read_identity(ctx, *args.cert, below_root(in.root, kVectorCert)));
    WICK_ASSIGN(IdentityCopy key, read_identity(ctx, *args.key, below_root(in.root, kVectorKey)));
    in.copies = {std::move(cert), std::move(key)};
  }
  in.env_path = below_root(in.root, kVectorEnv);
  WICK_TRY(refuse_links_out_of_root(
      in, {below_root(in.root, kVectorBootstrap), in.env_path, below_root(in.root, kVectorDropIn)}));
  WICK_ASSIGN(in.env, read_optional_file(in.env_path));
  return in;
}

Result<HostInputs> read_logstash_inputs(const CommandContext& ctx, const AgentEnroll& args) {
  HostInputs in;
  in.root = ctx.cwd / args.root;
  in.settings_path = below_root(in.root, kLogstashSettings);
  // Unlike the environment file, the settings file must already exist, so its absence is an error
  // here and not an empty text.
  auto settings = read_file_within(in.settings_path, kHostSettingsFileLimit);
  if (!settings) {
    return Error(in.settings_path.string() + ": " + settings.error().to_string() + "; is Logstash installed?");
  }
  in.settings = std::move(*settings);
  // The operator's own lines are checked now, with an empty block; the
  // reply's block is checked when it comes.
  if (auto checked = apply_logstash_settings(in.settings, ""); !checked) {
    return Error(in.settings_path.string() + ": " + checked.error().to_string());
  }
  in.env_path = logstash_env_path(in.root);
  WICK_ASSIGN(in.env, read_optional_file(in.env_path));
  if (auto checked = apply_environment_block(in.env, ""); !checked) {
    return Error(in.env_path.string() + ": " + checked.error().to_string());
  }
  if (args.cert && args.key) {
    WICK_ASSIGN(IdentityCopy cert, read_identity(ctx, *args.cert, below_root(in.root, kLogstashCert)));
    WICK_ASSIGN(IdentityCopy key, read_identity(ctx, *args.key, below_root(in.root, kLogstashKey)));
    in.copies = {std::move(cert), std::move(key)};
  }
  if (args.ca_cert) {
    WICK_ASSIGN(IdentityCopy ca, read_identity(ctx, *args.ca_cert, below_root(in.root, kLogstashCaHostPath)));
    // Appended after the pair, because the assignment above replaces the whole list. The
    // destination is the path that the enrollment request gives the server as ca_file.
    in.copies.push_back(std::move(ca));
  }
  WICK_TRY(refuse_links_out_of_root(in, {in.settings_path, in.env_path}));
  // Looked up last, so that its note appears only once nothing else here has been refused.
  in.group = service_group(ctx, in.root, "logstash");
  return in;
}

// A host file below the root; a failure names the file.
Status write_below_root(const HostInputs& host, const std::filesystem::path& path, std::string_view bytes,
                        const HostFileRights& rights) {
  // Checked again although read_host_inputs did so: the enrollment request ran in between, and the
  // links on disk may have changed since.
  WICK_TRY(refuse_links_out_of_root(host.root, path));
  return write_host_file(path, bytes, rights);
}

Status write_credential(const HostInputs& host, const std::filesystem::path& path, std::string_view bytes) {
  WICK_TRY(refuse_links_out_of_root(host.root, path));
  return write_host_file(path, bytes, {kCredentialMode, host.group, false});
}

Status copy_identities(const HostInputs& host, std::vector<std::filesystem::path>& written) {
  for (const IdentityCopy& copy : host.copies) {
    if (copy.bytes) WICK_TRY(write_credential(host, copy.destination, *copy.bytes));
    // Listed even when nothing was copied, so that the report names each identity file the agent
    // uses.
    written.push_back(copy.destination);
  }
  return {};
}

// `--out` written owner-only, 0640; "writing {path}: {error}".
Status write_private_out_file(const std::filesystem::path& path, std::string_view bytes) {
  return write_private_file(path, bytes, kCredentialMode);
}

// " (pending approval)" when the reply's `pending_approval` is true.
std::string pending_suffix(const Json& reply) {
  const Json& pending = member_or_null(reply, "pending_approval");
  // The type is tested before the value is taken, so a string "true" or a number does not count as
  // pending.
  return pending.is_boolean() && pending.get<bool>() ? " (pending approval)" : "";
}

std::string enrolled_line(const Json& reply, const std::string& hostname,
                          const std::vector<std::filesystem::path>& paths) {
  // The id is the server's and the line one line: a line feed in it is
  // shown escaped.
  return "enrolled " + hostname + " as " + terminal_text(reply_text(reply, "instance_id")) + pending_suffix(reply) +
         "; wrote " + joined(entry_texts(paths), ", ");
}

}  // namespace

// Gives "" for a member that is not a string, so callers need no check of their own for the
// reply's shape.
std::string reply_text(const Json& reply, std::string_view member) {
  const Json& value = member_or_null(reply, member);
  return value.is_string() ? value.get<std::string>() : std::string();
}

Status write_out_and_report(const CommandContext& ctx, const AgentEnroll& args, const Json& reply,
                            const std::string& hostname, std::string_view bytes) {
  // Needs `--out` to be set. That holds for both installers, since read_host_inputs gives a Vector
  // or Logstash run no HostInputs only when `--out` is there.
  const std::filesystem::path out = ctx.cwd / *args.out;
  WICK_TRY(write_private_out_file(out, bytes));
  if (ctx.json) return print_json(ctx, reply);
  return print_outside_text(ctx, enrolled_line(reply, hostname, {out}) + "\n");
}

Result<std::optional<HostInputs>> read_host_inputs(const CommandContext& ctx, const AgentEnroll& args) {
  // With `--out` the host's files are neither read nor changed, so nothing below the root is
  // checked.
  if (args.out) return std::optional<HostInputs>();
  if (args.agent == EnrollKind::Vector) {
    WICK_ASSIGN(HostInputs in, read_vector_inputs(ctx, args));
    return std::optional<HostInputs>(std::move(in));
  }
  if (args.agent == EnrollKind::Logstash) {
    WICK_ASSIGN(HostInputs in, read_logstash_inputs(ctx, args));
    return std::optional<HostInputs>(std::move(in));
  }
  return std::optional<HostInputs>();
}

Status enroll_vector(const CommandContext& ctx, const AgentEnroll& args, const Json& reply, const std::string& hostname,
                     const std::optional<HostInputs>& host, const std::string& bootstrap) {
  if (!host) return write_out_and_report(ctx, args, reply, hostname, bootstrap);

  std::vector<std::filesystem::path> written;
  const std::filesystem::path bootstrap_path = below_root(host->root, kVectorBootstrap);
  WICK_TRY(write_credential(*host, bootstrap_path, bootstrap));
  written.push_back(bootstrap_path);
  WICK_TRY(copy_identities(*host, written));

  // Earlier config lines are taken out before the new one is appended, so that enrolling again
  // does not pile them up.
  const std::string env = strip_vector_config_lines(host->env) + vector_config_env_line();
  // A file that is missing or empty is written as a credential with the service's group; one with
  // the operator's text in it is edited with no group given.
  if (host->env.empty()) {
    WICK_TRY(write_credential(*host, host->env_path, env));
  } else {
    WICK_TRY(write_below_root(*host, host->env_path, env, {kCredentialMode, std::nullopt, true}));
  }
  written.push_back(host->env_path);

  const std::filesystem::path drop_in = below_root(host->root, kVectorDropIn);
  // The text is constant and holds no secret, hence the wider mode. systemd picks it up only after
  // the daemon-reload that the closing line asks for.
  WICK_TRY(write_below_root(*host, drop_in, kDropInText, {kDropInMode, std::nullopt, true}));
  written.push_back(drop_in);

  return print_json_or_text(
      ctx, reply,
      enrolled_line(reply, hostname, written) + "\nnext: systemctl daemon-reload && systemctl enable --now vector");
}

Status enroll_logstash(const CommandContext& ctx, const AgentEnroll& args, const Json& reply,
                       const std::string& hostname, const std::optional<HostInputs>& host,
                       const EnrollmentTexts& texts) {
  const std::string& environment = texts.written;
  const std::string& settings_block = texts.settings_block;
  if (!host) return write_out_and_report(ctx, args, reply, hostname, environment);

  // Both edits are computed before either file is written, so a refused
  // block leaves the host as it was.
  auto settings = apply_logstash_settings(host->settings, settings_block);
  if (!settings) return Error(host->settings_path.string() + ": " + settings.error().to_string());
  // The operator's own text passed this edit with an empty block before the request, so a refusal
  // now comes from combining it with the reply's block.
  auto env = apply_environment_block(host->env, environment);
  if (!env) return Error(host->env_path.string() + ": " + env.error().to_string());

  std::vector<std::filesystem::path> written;
  WICK_TRY(write_below_root(*host, host->settings_path, *settings, {kCredentialMode, std::nullopt, true}));
  written.push_back(host->settings_path);
  WICK_TRY(write_credential(*host, host->env_path, *env));
  written.push_back(host->env_path);
  WICK_TRY(copy_identities(*host, written));

  std::string next = "next: systemctl restart logstash (its pipelines.yml is no longer used)";
  if (args.ca_cert) {
    // The path is printed as the host itself sees it, without the root, because the setting is
    // read there. The CA was copied to that place below the root.
    next += "; the heartbeat trusts the CA once heartbeat.caFile = \"" + std::string(kLogstashCaHostPath) +
            "\" is set in settings/logstash.toml";
  }
  return print_json_or_text(ctx, reply, enrolled_line(reply, hostname, written) + "\n" + next);
}

}  // namespace wick
