// The `agents` and `agent` command families: their records, what their
// grammar reads from the command line and their run functions act on, and
// their hooks.
#pragma once

#include <any>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/agent_kind.h"
#include "core/error.h"
#include "grammar/value_enums.h"

namespace wick {

struct CommandDef;
class Matches;
struct CommandContext;

// Narrows a listing of agents; every member is optional.
struct AgentFilter {
  std::optional<std::string> selector;
  std::vector<AgentKind> kind;
  std::optional<std::string> health;
  std::optional<std::string> sync;
  std::optional<std::string> version;
};

// `agents summary`.
struct AgentsSummary {
  std::vector<std::string> by;
  std::optional<std::string> selector;
  std::optional<AgentKind> kind;
};

// `agents`: the listing, or the summary when `summary` is set.
struct AgentsArgs {
  std::optional<AgentsSummary> summary;
  AgentFilter filter;
  std::optional<std::string> sort;
};

// One agent named by its host and, where the host has several, its kind.
struct AgentRef {
  std::string host;
  std::optional<AgentKind> kind;
};

// The subcommands of `agent diagnostics`, which always act on the host's
// elastic-agent.
struct DiagnosticsRequest {
  std::string host;
  bool cpu = false;
};
struct DiagnosticsList {
  std::string host;
};
struct DiagnosticsDownload {
  std::string host;
  std::string action;
  std::optional<std::string> out;
};
using DiagnosticsCommand = std::variant<DiagnosticsRequest, DiagnosticsList, DiagnosticsDownload>;

// The `agent` subcommands, one record each.
struct AgentShow {
  AgentRef ref;
};
struct AgentConfig {
  AgentRef ref;
  bool desired = false;
  bool served = false;
  bool applied = false;
};
struct AgentPipeline {
  AgentRef ref;
  std::string which = "applied";
  std::string measure = "received";
  std::uint32_t minutes = 15;
};
struct AgentLive {
  AgentRef ref;
};
struct AgentTap {
  AgentRef ref;
  std::vector<std::string> outputs;
  std::vector<std::string> inputs;
  std::uint32_t limit = 5;
  std::uint32_t interval_ms = 500;
  std::uint32_t seconds = 10;
  std::optional<std::uint32_t> max_events;
};
struct AgentRestart {
  AgentRef ref;
};
struct AgentLogs {
  AgentRef ref;
  std::optional<std::string> level;
};
struct AgentEvents {
  AgentRef ref;
};
struct AgentApprove {
  AgentRef ref;
  std::vector<std::string> labels;
};
struct AgentQuarantine {
  AgentRef ref;
  std::string reason;
};
struct AgentRelease {
  AgentRef ref;
};
struct AgentAction {
  AgentRef ref;
  std::string action;
  std::vector<std::string> data;
};
struct AgentRevokeCredential {
  AgentRef ref;
};
struct AgentForget {
  AgentRef ref;
};

// `agent enroll`: enroll this machine with the agent listener and write
// what the agent needs. Paths are as typed; relative ones are joined to
// the command's directory when used.
struct AgentEnroll {
  EnrollKind agent = EnrollKind::Telegraf;
  std::string token;
  std::optional<std::string> cert;
  std::optional<std::string> key;
  std::optional<std::string> out;
  bool reuse = false;
  std::string root = "/";
  std::optional<std::string> ca_cert;
  std::optional<std::string> hostname;
  std::optional<std::string> agent_url;
};

using AgentCommand = std::variant<AgentShow, AgentConfig, AgentPipeline, AgentLive, AgentTap, AgentRestart, AgentLogs,
                                  AgentEvents, AgentApprove, AgentQuarantine, AgentRelease, AgentAction,
                                  DiagnosticsCommand, AgentRevokeCredential, AgentForget, AgentEnroll>;

// `--selector`, `--kind` (comma-split), `--health`, `--sync`, `--version`,
// `--sort`, and the optional `summary` that none of them may precede.
void augment_agents_command(CommandDef& command);
// An AgentsArgs record.
Result<std::any> read_agents_command(const Matches& matches);
// The listing (every page) or the summary; status 0.
Result<int> run_agents_command(const CommandContext& ctx, const std::any& args);

// The subcommands of `agent`, in grammar (and help) order.
void augment_agent_command(CommandDef& command);
// An AgentCommand record, of the chosen subcommand of `agent` (matches of
// `agent` itself).
Result<std::any> read_agent_command(const Matches& matches);
// One `agent` subcommand on the agent its host and kind name. The status is
// 0, or 3 for `live` whose state is not "done".
Result<int> run_agent_command(const CommandContext& ctx, const std::any& command);

// The pause of `agent tap` between polls of a tap that is queued or
// running; in-process tests pass one that only records.
using TapSleep = std::function<void(std::chrono::milliseconds)>;
// run_agent_command with the pause given.
Result<int> run_agent_subcommand(const CommandContext& ctx, const AgentCommand& command, const TapSleep& sleep);

}  // namespace wick
