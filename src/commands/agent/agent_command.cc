/*
 * Turns parsed `agents` and `agent` arguments into API requests and prints the replies.
 * `run_agents_command` sends one query for the summary or the listing, while `run_agent_command`
 * visits the command variant with an `AgentRunner`. Apart from enrolment, which is handed on
 * whole, a subcommand first resolves its host and kind to an agent record through `find`, then
 * builds its URLs on that agent's path. Errors from the lookup, the requests or the rendering
 * return early as the `Result`, so a confirmation is printed only after the server has accepted
 * the change.
 */
#include "commands/agent/agent_command.h"

#include <thread>
#include <utility>

#include "api/api_client.h"
#include "api/path_segment.h"
#include "api/path_with_query.h"
#include "commands/agent/agent_renderers.h"
#include "commands/agent/agent_text.h"
#include "commands/agent/bundle_file.h"
#include "commands/agent/enroll_agent.h"
#include "commands/agent_kind_names.h"
#include "commands/host_agent.h"
#include "commands/selector_option.h"
#include "core/json.h"
#include "core/json_text.h"
#include "core/text.h"
#include "output/cell_text.h"
#include "output/command_context.h"
#include "output/key_values.h"
#include "output/print.h"

namespace wick {
namespace {

// Passed to a `TapSleep`, which takes milliseconds, so the callback receives 1000 ms.
constexpr std::chrono::seconds kTapPollPause{1};

// Turns KEY=VALUE words into a JSON object of strings. A repeated key keeps its last value, as
// later pairs overwrite earlier ones: "env=prod", "env=dev" gives {"env":"dev"}. A word that does
// not parse fails the whole call.
Result<Json> key_values_object(const std::vector<std::string>& words) {
  WICK_ASSIGN(auto pairs, parse_key_values(words));
  // Starts as an object because a default `Json` is null; with no words the request must still
  // carry {} and not null.
  Json object = Json::object();
  for (auto& [key, value] : pairs) object[key] = std::move(value);
  return object;
}

// The state of one poll of a tap as the loop reads it.
// The agent a subcommand acts on, with its API path. An agent record
// without a text id has no path of its own: refusing it here keeps any
// request away from the collection's URL.
struct FoundAgent {
  Json record;
  std::string path;
  std::string kind;  // as the confirmations show it
};

// The visitor for `AgentCommand`, with one overload per alternative; a new alternative does not
// compile until it has an overload here. It keeps references to the context and the sleep
// function, so both must outlive it.
class AgentRunner {
 public:
  AgentRunner(const CommandContext& ctx, const TapSleep& sleep) : ctx_(ctx), client_(ctx.client), sleep_(sleep) {}

  Result<int> operator()(const AgentShow& c) {
    WICK_ASSIGN(FoundAgent agent, find(c.ref));
    WICK_ASSIGN(Json reply, client_.get_json(agent.path));
    WICK_TRY(render_agent(ctx_, reply));
    return 0;
  }

  Result<int> operator()(const AgentConfig& c) {
    WICK_ASSIGN(FoundAgent agent, find(c.ref));
    // `served` wins if both flags are set; with neither, the desired configuration is asked for.
    const char* which = c.served ? "served" : c.applied ? "applied" : "desired";
    WICK_ASSIGN(Json reply, client_.get_json(agent.path + "/config?which=" + which));
    WICK_TRY(render_agent_config(ctx_, reply));
    return 0;
  }

  Result<int> operator()(const AgentPipeline& c) {
    WICK_ASSIGN(FoundAgent agent, find(c.ref));
    // `path_with_query` keeps the parameters in the order listed, which the tests compare
    // literally.
    WICK_ASSIGN(Json reply, client_.get_json(path_with_query(agent.path + "/pipeline",
                                                             {{"which", c.which},
                                                              {"measure", c.measure},
                                                              {"minutes", std::to_string(c.minutes)}})));
    WICK_TRY(render_agent_pipeline(ctx_, reply));
    return 0;
  }

  // Prints the reply whatever its state and tells the outcome through the status: 0 for the text
  // "done", 3 for another state, a missing one or one that is not text.
  Result<int> operator()(const AgentLive& c) {
    WICK_ASSIGN(FoundAgent agent, find(c.ref));
    WICK_ASSIGN(Json reply, client_.get_json(agent.path + "/live"));
    WICK_TRY(render_agent_live(ctx_, reply));
    const Json& state = member_or_null(reply, "state");
    return state.is_string() && state.get<std::string>() == "done" ? 0 : 3;
  }

  // Creates a tap on the server, then polls it and prints events as they arrive until a poll says
  // "done" and brings no events. Any state other than done, running or queued ends the command
  // with an error.
  Result<int> operator()(const AgentTap& c) {
    WICK_ASSIGN(FoundAgent agent, find(c.ref));
    // `max_events` is sent as an explicit null when unset, so the member is present in either
    // case.
    Json body = {{"outputs", string_array(c.outputs)},
                 {"inputs", string_array(c.inputs)},
                 {"limit", c.limit},
                 {"interval_ms", c.interval_ms},
                 {"seconds", c.seconds},
                 {"max_events", c.max_events ? Json(*c.max_events) : Json()}};
    const std::string taps = agent.path + "/taps";
    WICK_ASSIGN(Json created, client_.post_json(taps, body));
    // The id comes from the server and may hold a slash, so it is encoded as one segment: "t/1"
    // becomes "t%2F1". An id that is not text gives an empty segment.
    const std::string tap_path = taps + "/" + encode_path_segment(string_or(member_or_null(created, "id"), ""));
    // The cursor sent with each poll. It moves when a reply has an integer `next`; otherwise the
    // next poll repeats the same value.
    std::int64_t after = 0;
    for (;;) {
      WICK_ASSIGN(Json poll, client_.get_json(tap_path + "?after=" + std::to_string(after)));
      const Json& events = member_or_null(poll, "events");
      // Events are printed before the state is looked at, so those that come with a failed state
      // are shown ahead of the error.
      if (events.is_array()) {
        for (const Json& item : events) {
          const Json& event = member_or_null(item, "event");
          // JSON mode prints the whole wrapper, including members such as `component`; text mode
          // prints just its inner `event`, or null when there is none. Both use one compact line
          // per event.
          WICK_TRY(print_line(ctx_, to_json_compact(ctx_.json ? event : member_or_null(event, "event"))));
        }
      }
      if (auto next = int64_value(member_or_null(poll, "next"))) after = *next;
      const Json& state = member_or_null(poll, "state");
      const std::string state_text = string_or(state, "?");
      if (state.is_string() && state_text == "done") {
        // A finished tap may still have events to hand over, so it is polled again at once,
        // without the pause, until a reply comes back empty.
        if (events.is_array() && !events.empty()) continue;
        return 0;
      }
      if (state.is_string() && (state_text == "running" || state_text == "queued")) {
        sleep_(kTapPollPause);
        continue;
      }
      // A state that is missing or not text shows as "?", as in "tap ?: boom".
      return Error("tap " + state_text + ": " +
                   string_or(member_or_null(poll, "error"), "the connector did not run it"));
    }
  }

  Result<int> operator()(const AgentRestart& c) {
    WICK_ASSIGN(FoundAgent agent, find(c.ref));
    WICK_ASSIGN(Json reply, client_.post_json(agent.path + "/restart", Json::object()));
    WICK_TRY(render_restart(ctx_, reply));
    return 0;
  }

  Result<int> operator()(const AgentLogs& c) {
    WICK_ASSIGN(FoundAgent agent, find(c.ref));
    // For this kind the components are read in place of log lines, and `level` is not used.
    if (agent.kind == "elastic-agent") {
      WICK_ASSIGN(Json reply, client_.get_json(agent.path + "/components"));
      WICK_TRY(render_agent_units(ctx_, reply));
      return 0;
    }
    // Left empty when no level was given, which keeps the parameter out of the query altogether.
    std::optional<std::string> level;
    if (c.level) level = upper_case(*c.level);
    WICK_ASSIGN(Json reply, client_.get_json(path_with_query(agent.path + "/logs", {{"level", level}})));
    WICK_TRY(render_agent_logs(ctx_, reply));
    return 0;
  }

  Result<int> operator()(const AgentEvents& c) {
    WICK_ASSIGN(FoundAgent agent, find(c.ref));
    WICK_ASSIGN(Json reply, client_.get_json(agent.path + "/events"));
    WICK_TRY(render_agent_events(ctx_, reply));
    return 0;
  }

  Result<int> operator()(const AgentApprove& c) {
    WICK_ASSIGN(FoundAgent agent, find(c.ref));
    // Parsed ahead of the POST, so a malformed label stops the command with the agent unchanged.
    WICK_ASSIGN(Json labels, key_values_object(c.labels));
    // Just the success of the request counts here; the reply body is dropped and the confirmation
    // is built locally.
    WICK_TRY(client_.post_json(agent.path + "/approve", Json{{"labels", std::move(labels)}}));
    return confirm("approved " + agent.kind + " agent on " + c.ref.host);
  }

  Result<int> operator()(const AgentQuarantine& c) {
    WICK_ASSIGN(FoundAgent agent, find(c.ref));
    WICK_TRY(client_.post_json(agent.path + "/quarantine", Json{{"reason", c.reason}}));
    return confirm("quarantined " + agent.kind + " agent on " + c.ref.host);
  }

  Result<int> operator()(const AgentRelease& c) {
    WICK_ASSIGN(FoundAgent agent, find(c.ref));
    // Lifting a quarantine deletes the sub-resource that `AgentQuarantine` posts to, not the agent
    // itself.
    WICK_TRY(client_.delete_json(agent.path + "/quarantine"));
    return confirm("released " + agent.kind + " agent on " + c.ref.host);
  }

  Result<int> operator()(const AgentAction& c) {
    WICK_ASSIGN(FoundAgent agent, find(c.ref));
    WICK_ASSIGN(Json data, key_values_object(c.data));
    // The action type is upper-cased for the server, so "settings" is sent as "SETTINGS".
    WICK_ASSIGN(Json reply, client_.post_json(agent.path + "/actions",
                                              Json{{"type", upper_case(c.action)}, {"data", std::move(data)}}));
    WICK_TRY(render_action_queued(ctx_, reply));
    return 0;
  }

  // Diagnostics is a variant nested in `AgentCommand`, so it is visited a second time with this
  // same runner.
  Result<int> operator()(const DiagnosticsCommand& c) { return std::visit(*this, c); }

  Result<int> operator()(const DiagnosticsRequest& c) {
    WICK_ASSIGN(FoundAgent agent, find_elastic_agent(c.host));
    Json data = Json::object();
    if (c.cpu) data["additional_metrics"] = Json::array({"CPU"});
    WICK_ASSIGN(Json reply, client_.post_json(agent.path + "/actions",
                                              Json{{"type", "REQUEST_DIAGNOSTICS"}, {"data", std::move(data)}}));
    WICK_TRY(render_diagnostics_request(ctx_, reply, c.host));
    return 0;
  }

  Result<int> operator()(const DiagnosticsList& c) {
    WICK_ASSIGN(FoundAgent agent, find_elastic_agent(c.host));
    WICK_ASSIGN(Json reply, client_.get_json(agent.path + "/diagnostics"));
    WICK_TRY(render_diagnostics_list(ctx_, reply));
    return 0;
  }

  // Reads the list of requests before the bundle, since the list tells whether the action exists
  // and which file name the server gave it.
  Result<int> operator()(const DiagnosticsDownload& c) {
    WICK_ASSIGN(FoundAgent agent, find_elastic_agent(c.host));
    WICK_ASSIGN(Json list, client_.get_json(agent.path + "/diagnostics"));
    Json request;
    const Json& items = member_or_null(list, "items");
    if (items.is_array()) {
      for (const Json& item : items) {
        const Json& id = member_or_null(item, "action_id");
        // The type check comes first because `get_ref` to a string throws on other types. The
        // first matching item wins.
        if (id.is_string() && id.get_ref<const std::string&>() == c.action) {
          request = item;
          break;
        }
      }
    }
    // A matched item holds an `action_id` and so cannot be null; null here means that nothing
    // matched, and no bundle is requested.
    if (request.is_null()) return Error("no diagnostics request " + c.action + " on " + c.host);
    WICK_ASSIGN(std::string bytes,
                client_.get_bytes(agent.path + "/diagnostics/" + encode_path_segment(c.action) + "/bundle"));
    const std::filesystem::path file = bundle_file_path(ctx_.cwd, c.out, member_or_null(request, "file_name"));
    WICK_TRY(write_bundle_file(file, bytes));
    WICK_TRY(render_bundle_download(ctx_, Json{{"file", file.string()}, {"size", bytes.size()}}));
    return 0;
  }

  Result<int> operator()(const AgentRevokeCredential& c) {
    WICK_ASSIGN(FoundAgent agent, find(c.ref));
    WICK_TRY(client_.post_json(agent.path + "/revoke-credential", Json::object()));
    return confirm("revoked the credential of the " + agent.kind + " agent on " + c.ref.host);
  }

  Result<int> operator()(const EnrollArgs& c) { return enroll_agent(ctx_, c); }

  Result<int> operator()(const AgentForget& c) {
    WICK_ASSIGN(FoundAgent agent, find(c.ref));
    WICK_TRY(client_.delete_json(agent.path));
    return confirm("forgot the " + agent.kind + " agent on " + c.ref.host);
  }

 private:
  // Resolves the host and optional kind to one agent, with a request of its own before the
  // subcommand's. It fails when the record has no text id, so callers can append to `path` without
  // checking it.
  Result<FoundAgent> find(const AgentRef& ref) {
    WICK_ASSIGN(Json record, resolve_host_agent(ctx_, ref.host, ref.kind));
    std::string kind = field_text(record, "kind");
    if (!member_or_null(record, "id").is_string()) {
      return Error("the " + kind + " agent on " + ref.host + " has no id");
    }
    // The path and kind must be taken from the record before it is moved into the result.
    std::string path = agent_url_path(record);
    return FoundAgent{std::move(record), std::move(path), std::move(kind)};
  }

  // Fixes the kind, so a host that has agents of other kinds but no elastic-agent is an error.
  Result<FoundAgent> find_elastic_agent(const std::string& host) {
    return find(AgentRef{host, AgentKind::ElasticAgent});
  }

  // Prints the message as text or, in JSON mode, as an object with `message` and `ok`, and gives
  // status 0.
  Result<int> confirm(const std::string& message) {
    WICK_TRY(print_ok_message(ctx_, message));
    return 0;
  }

  const CommandContext& ctx_;
  ApiClient client_;
  const TapSleep& sleep_;
};

void real_sleep(std::chrono::milliseconds pause) { std::this_thread::sleep_for(pause); }

}  // namespace

Result<int> run_agents_command(const CommandContext& ctx, const AgentsArgs& args) {
  const ApiClient client(ctx.client);
  if (args.summary) {
    const AgentsSummary& s = *args.summary;
    // Parsed just to reject a bad selector before any request; the parsed form is dropped and the
    // text goes out as typed.
    if (s.selector) WICK_TRY(parse_selector_arg(*s.selector));
    std::optional<std::string> kind;
    if (s.kind) kind = std::string(fmt_agent_kind(*s.kind));
    WICK_ASSIGN(Json reply, client.get_json(path_with_query(
                                "/api/v1/agents/summary",
                                {{"group_by", joined(s.by, ",")}, {"selector", s.selector}, {"kind", kind}})));
    WICK_TRY(render_agents_summary(ctx, reply, s.by));
    return 0;
  }
  const AgentFilter& f = args.filter;
  if (f.selector) WICK_TRY(parse_selector_arg(*f.selector));
  std::optional<std::string> kinds;
  // An empty filter leaves `kinds` unset, so no `kind` parameter is sent; several kinds go out as
  // one comma-separated value.
  if (!f.kind.empty()) kinds = joined(agent_kind_names(f.kind), ",");
  WICK_ASSIGN(Json reply, client.list_all(path_with_query("/api/v1/agents", {{"selector", f.selector},
                                                                             {"kind", kinds},
                                                                             {"health", f.health},
                                                                             {"sync", f.sync},
                                                                             {"version", f.version},
                                                                             {"sort", args.sort}})));
  WICK_TRY(render_agents(ctx, reply));
  return 0;
}

Result<int> run_agent_command(const CommandContext& ctx, const AgentCommand& command, const TapSleep& sleep) {
  // Not const, because the call operators are non-const members.
  AgentRunner runner(ctx, sleep);
  return std::visit(runner, command);
}

Result<int> run_agent_command(const CommandContext& ctx, const AgentCommand& command) {
  // `real_sleep` is converted to a temporary `TapSleep` that lives until this call returns, which
  // covers the runner's reference to it.
  return run_agent_command(ctx, command, real_sleep);
}

}  // namespace wick
