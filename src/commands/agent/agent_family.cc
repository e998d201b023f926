/*
 * Declares the arguments of the `agents` and `agent` commands, turns their matches into typed
 * records and runs those records as requests to the server's API. Each command passes three
 * stages: an augment hook builds the grammar, a read hook fills an AgentsArgs or AgentCommand and
 * wraps it in std::any, and a run hook casts it back and acts on it. Argument ids tie the first
 * two stages together and the record type ties the last two, so a change in one stage has to be
 * followed in the next. Apart from enroll, an `agent` subcommand first resolves its host and kind
 * to one agent and builds its URLs from that agent's path. The run_one overload is picked by the
 * type the variant holds.
 */
#include "commands/agent/agent_family.h"

#include <string_view>
#include <thread>
#include <type_traits>
#include <utility>

#include "api/api_client.h"
#include "api/http_message.h"
#include "api/path_segment.h"
#include "api/path_with_query.h"
#include "api/reply_id.h"
#include "commands/agent/agent_kind_names.h"
#include "commands/agent/agent_render.h"
#include "commands/agent/bundle_file.h"
#include "commands/agent/enroll/enroll_agent.h"
#include "commands/agent/shared/agent_rows.h"
#include "commands/agent/shared/agent_url_path.h"
#include "commands/agent/shared/host_agent.h"
#include "commands/framework/chosen_subcommand.h"
#include "commands/framework/command_context.h"
#include "commands/framework/label_object.h"
#include "commands/framework/listing_fetch.h"
#include "commands/framework/selector_option.h"
#include "commands/framework/written_reply.h"
#include "core/json.h"
#include "core/json_text.h"
#include "core/shown_text.h"
#include "core/text.h"
#include "grammar/command_def.h"
#include "grammar/key_values.h"
#include "grammar/matches.h"
#include "grammar/reader_errors.h"
#include "output/cell_text.h"
#include "output/print.h"

namespace wick {
namespace {

// Repeats and commas both feed one list, which read_agents_command takes with get_many and parses
// name by name. The `--kind` options that name a single agent kind are read with optional_kind
// instead.
ArgDef kind_list_option() {
  return ArgDef::option("kind")
      .one_of(possible_value_names<AgentKind>())
      .repeated()
      .split_at(',')
      .with_help("One or more kinds, comma-separated (as --health, --sync and --version)");
}

// An absent option is a success with an empty optional, so callers can tell "not given" from a
// failure. The options read here are declared with one_of over the names of the same enum, which
// makes the parse failure a guard against a declaration and an enum that disagree.
Result<std::optional<AgentKind>> optional_kind(const Matches& m, std::string_view id) {
  auto text = m.get_one(id);
  if (!text) return std::optional<AgentKind>();
  auto kind = parse_value<AgentKind>(*text);
  if (!kind) return missing_value(id);
  return std::optional<AgentKind>(*kind);
}

// An option read here needs a default, as absence is an error, and a declared range that fits 32
// bits, as the cast doesn't check: 4294967297 would come out as 1. The ranges {5, 60}, {1, 100}
// and {100, 10000} and IntegerRange::u32() keep to that.
Result<std::uint32_t> u32_value(const Matches& m, std::string_view id) {
  auto value = m.get_u64(id);
  if (!value) return missing_value(id);
  return static_cast<std::uint32_t>(*value);
}

// The positional HOST and `--kind` of the subcommands that act on one agent.
void add_agent_ref(CommandDef& cmd) {
  cmd.arg(ArgDef::positional("host"));
  cmd.arg(ArgDef::option("kind")
              .one_of(possible_value_names<AgentKind>())
              .with_help("Agent kind (default: the host's only agent)"));
}

// The kind stays empty when the user gave none; the choice is then left to resolve_host_agent,
// which find_agent calls with both values.
Result<AgentRef> read_agent_ref(const Matches& m) {
  AgentRef ref;
  WICK_ASSIGN(ref.host, required_value(m, "host"));
  WICK_ASSIGN(ref.kind, optional_kind(m, "kind"));
  return ref;
}

// Subcommands whose record is the AgentRef alone.
template <class T>
Result<AgentCommand> read_ref_only(const Matches& m) {
  WICK_ASSIGN(AgentRef ref, read_agent_ref(m));
  // Aggregate initialization: T has to be a record whose first member is the AgentRef, with
  // nothing else that must be read from the matches. A record that gains an argument needs a
  // reader of its own.
  return AgentCommand(T{std::move(ref)});
}

// Default for on_agent's add_args, so that it can call the pointer without testing it for null.
void add_nothing(CommandDef&) {}

void add_config_args(CommandDef& cmd) {
  cmd.arg(ArgDef::flag("desired")).arg(ArgDef::flag("served")).arg(ArgDef::flag("applied"));
  // One group for the three flags, because the run step sends a single `which` value chosen from
  // them.
  cmd.group(ArgGroup{"which", {"desired", "served", "applied"}});
}

Result<AgentCommand> read_config(const Matches& m) {
  AgentConfig c;
  WICK_ASSIGN(c.ref, read_agent_ref(m));
  WICK_ASSIGN(c.desired, read_flag(m, "desired"));
  WICK_ASSIGN(c.served, read_flag(m, "served"));
  WICK_ASSIGN(c.applied, read_flag(m, "applied"));
  return AgentCommand(std::move(c));
}

void add_pipeline_args(CommandDef& cmd) {
  // read_pipeline uses required_value and u32_value for these three options, so each needs its
  // default here. The same defaults stand in AgentPipeline for records that are built without the
  // grammar; keep the two in step.
  cmd.arg(ArgDef::option("which").one_of({"applied", "served", "desired"}).with_default("applied"));
  cmd.arg(ArgDef::option("measure")
              .one_of({"received", "sent", "discarded", "errors", "buffer_events", "buffer_bytes", "utilization"})
              .with_default("received"));
  cmd.arg(ArgDef::option("minutes").integer({5, 60}).with_default("15"));
}

Result<AgentCommand> read_pipeline(const Matches& m) {
  AgentPipeline p;
  WICK_ASSIGN(p.ref, read_agent_ref(m));
  WICK_ASSIGN(p.which, required_value(m, "which"));
  WICK_ASSIGN(p.measure, required_value(m, "measure"));
  WICK_ASSIGN(p.minutes, u32_value(m, "minutes"));
  return AgentCommand(std::move(p));
}

void add_tap_args(CommandDef& cmd) {
  // The id and the typed name differ: the user writes `--of` and `--into`, while read_tap asks for
  // "outputs" and "inputs".
  cmd.arg(ArgDef::option("outputs").with_long("of").repeated().with_help(
      "Sample the output of this component or named output (route.keep); globs allowed "
      "(repeatable)"));
  cmd.arg(ArgDef::option("inputs").with_long("into").repeated().with_help(
      "Sample what flows into this component instead (repeatable)"));
  cmd.arg(ArgDef::option("limit").integer({1, 100}).with_default("5").with_help("Events per interval and pod"));
  cmd.arg(ArgDef::option("interval_ms").integer({100, 10000}).with_default("500"));
  // The range here is just the width of the record's field; the tighter limit the help speaks of
  // is a server setting that this command doesn't know.
  cmd.arg(ArgDef::option("seconds")
              .integer(IntegerRange::u32())
              .with_default("10")
              .with_help("Duration; at most tap.maxSeconds of the vector Settings"));
  // Without a default on purpose of its type: the record's max_events is optional, and an absent
  // value is sent as null.
  cmd.arg(ArgDef::option("max_events").integer(IntegerRange::u32()).with_help("Events kept; at most tap.maxEvents"));
}

Result<AgentCommand> read_tap(const Matches& m) {
  AgentTap t;
  WICK_ASSIGN(t.ref, read_agent_ref(m));
  t.outputs = m.get_many("outputs");
  t.inputs = m.get_many("inputs");
  WICK_ASSIGN(t.limit, u32_value(m, "limit"));
  WICK_ASSIGN(t.interval_ms, u32_value(m, "interval_ms"));
  WICK_ASSIGN(t.seconds, u32_value(m, "seconds"));
  // Read directly and not through u32_value, since absence is legal for this option and must leave
  // the optional empty. The declared 32-bit range covers the cast.
  if (auto max = m.get_u64("max_events")) t.max_events = static_cast<std::uint32_t>(*max);
  return AgentCommand(std::move(t));
}

// Free text without a list of allowed values; the run step upper-cases it before sending.
void add_logs_args(CommandDef& cmd) { cmd.arg(ArgDef::option("level")); }

Result<AgentCommand> read_logs(const Matches& m) {
  AgentLogs l;
  WICK_ASSIGN(l.ref, read_agent_ref(m));
  l.level = m.get_one("level");
  return AgentCommand(std::move(l));
}

void add_approve_args(CommandDef& cmd) {
  // Takes the remaining words after HOST, and none is fine. The KEY=VALUE form isn't split here
  // but by label_object when the command runs.
  cmd.arg(ArgDef::positional("labels").repeated().make_required(false).with_help("KEY=VALUE manual labels"));
}

Result<AgentCommand> read_approve(const Matches& m) {
  AgentApprove a;
  WICK_ASSIGN(a.ref, read_agent_ref(m));
  a.labels = m.get_many("labels");
  return AgentCommand(std::move(a));
}

void add_quarantine_args(CommandDef& cmd) { cmd.arg(ArgDef::option("reason").make_required()); }

Result<AgentCommand> read_quarantine(const Matches& m) {
  AgentQuarantine q;
  WICK_ASSIGN(q.ref, read_agent_ref(m));
  WICK_ASSIGN(q.reason, required_value(m, "reason"));
  return AgentCommand(std::move(q));
}

// The action is free text, so the grammar lets through names other than the two in the help; it is
// upper-cased when the command runs. The data words follow it and may be absent.
void add_action_args(CommandDef& cmd) {
  cmd.arg(ArgDef::positional("action").with_help("settings, or upgrade (a retry, without data)"));
  cmd.arg(ArgDef::positional("data").repeated().make_required(false).with_help("KEY=VALUE data"));
}

Result<AgentCommand> read_action(const Matches& m) {
  AgentAction a;
  WICK_ASSIGN(a.ref, read_agent_ref(m));
  WICK_ASSIGN(a.action, required_value(m, "action"));
  a.data = m.get_many("data");
  return AgentCommand(std::move(a));
}

// These subcommands aren't built with on_agent: they take HOST but no `--kind`, because the run
// step always looks for the host's elastic-agent. Each one therefore adds its own host argument
// and sets its own effect.
void add_diagnostics_commands(CommandDef& cmd) {
  cmd.require_subcommand();
  cmd.subcommand(CommandDef("request", "Ask the Elastic Agent on HOST for a bundle (REQUEST_DIAGNOSTICS)")
                     .with_effect(CommandEffect::RemoteWrite)
                     .arg(ArgDef::positional("host"))
                     .arg(ArgDef::flag("cpu").with_help("Add a CPU profile")));
  cmd.subcommand(CommandDef("list", "Requests and bundles of the Elastic Agent on HOST")
                     .with_effect(CommandEffect::RemoteRead)
                     .arg(ArgDef::positional("host")));
  // Declared as a remote write although it sends nothing but GET requests, in line with the help
  // text: the download is recorded as a secret delivery.
  cmd.subcommand(CommandDef("download", "Download a ready bundle (secret-admin; recorded as a secret delivery)")
                     .with_effect(CommandEffect::RemoteWrite)
                     .arg(ArgDef::positional("host"))
                     .arg(ArgDef::positional("action").with_help("The request's action id"))
                     .arg(ArgDef::option("out").path().with_help("Output file (default: the bundle's name)")));
}

// Works on two levels of matches: `m` belongs to `diagnostics` and tells which subcommand was
// chosen, while the arguments are in that subcommand's own matches. The null test on the name
// comes first because subcommand_matches is dereferenced right after it.
Result<AgentCommand> read_diagnostics(const Matches& m) {
  const std::string* name = m.subcommand_name();
  if (!name) return missing_subcommand();
  const Matches& sub = *m.subcommand_matches();
  if (*name == "request") {
    DiagnosticsRequest r;
    WICK_ASSIGN(r.host, required_value(sub, "host"));
    WICK_ASSIGN(r.cpu, read_flag(sub, "cpu"));
    // Wrapped twice because AgentCommand holds DiagnosticsCommand as one alternative, a variant
    // inside a variant; run_one unwraps it with a second visit.
    return AgentCommand(DiagnosticsCommand(std::move(r)));
  }
  if (*name == "list") {
    DiagnosticsList l;
    WICK_ASSIGN(l.host, required_value(sub, "host"));
    return AgentCommand(DiagnosticsCommand(std::move(l)));
  }
  if (*name == "download") {
    DiagnosticsDownload d;
    WICK_ASSIGN(d.host, required_value(sub, "host"));
    WICK_ASSIGN(d.action, required_value(sub, "action"));
    d.out = sub.get_one("out");
    return AgentCommand(DiagnosticsCommand(std::move(d)));
  }
  return unrecognized_subcommand(*name);
}

void add_enroll_args(CommandDef& cmd) {
  cmd.arg(ArgDef::positional("agent").one_of(possible_value_names<EnrollKind>()));
  // read_enroll insists on a token, and it can come from the environment variable as well as from
  // the option.
  cmd.arg(ArgDef::option("token")
              .make_required()
              .with_env("GLIMMERWICK_ENROLLMENT_TOKEN", true)
              .with_help("Enrollment token (wke_\u2026)"));
  // Certificate and key require each other, so the record carries both or neither.
  cmd.arg(ArgDef::option("cert").path().requires_arg("key").with_help("Client certificate (PEM) for mTLS"));
  cmd.arg(ArgDef::option("key").path().requires_arg("cert").with_help("Client key (PEM) for mTLS"));
  cmd.arg(ArgDef::option("out").path().with_help(
      "Env file to write (default: stdout); vector: the bootstrap only; logstash: the environment block only"));
  // Requires `--out` because reuse is about keeping an existing file, and output to stdout leaves
  // none to keep.
  cmd.arg(ArgDef::flag("reuse").requires_arg("out").with_help(
      "Keep the --out file while the server accepts its token, enrolling only when it is missing or refused "
      "(telegraf, vector, logstash), so a pod or a configuration run can repeat the command"));
  cmd.arg(ArgDef::option("root").path().with_default("/").with_help(
      "vector: the root the bootstrap, /etc/default/vector, the systemd drop-in and the identity files are "
      "written under; logstash: the root of logstash.yml, the unit's environment file and the identity and CA "
      "files"));
  cmd.arg(ArgDef::option("ca_cert").with_help(
      "vector, logstash: CA certificates on this host for the agent listener's certificate (logstash: copied to "
      "/etc/logstash/glimmerwick/ca.pem)"));
  cmd.arg(ArgDef::option("hostname").with_help("Host name to enroll as (default: this machine's)"));
  cmd.arg(ArgDef::option("agent_url")
              .with_env("WICKCTL_AGENT_URL")
              .with_help("Agent listener URL (default: the server's, port 8444 for 8443)"));
}

Result<AgentCommand> read_enroll(const Matches& m) {
  AgentEnroll e;
  // The name is parsed into EnrollKind here so that the record holds an enum and the run step
  // needs no string comparison. The positional is limited to the names of the same enum, so the
  // error after the parse is a guard.
  WICK_ASSIGN(std::string agent, required_value(m, "agent"));
  auto kind = parse_value<EnrollKind>(agent);
  if (!kind) return missing_value("agent");
  e.agent = *kind;
  WICK_ASSIGN(e.token, required_value(m, "token"));
  e.cert = m.get_one("cert");
  e.key = m.get_one("key");
  e.out = m.get_one("out");
  WICK_ASSIGN(e.reuse, read_flag(m, "reuse"));
  WICK_ASSIGN(e.root, required_value(m, "root"));
  e.ca_cert = m.get_one("ca_cert");
  e.hostname = m.get_one("hostname");
  e.agent_url = m.get_one("agent_url");
  return AgentCommand(std::move(e));
}

// A subcommand of `agent` that acts on the agent HOST and --kind name, with
// its own arguments after those.
CommandDef on_agent(std::string name, std::string about, CommandEffect effect,
                    void (*add_args)(CommandDef& cmd) = add_nothing) {
  CommandDef cmd(std::move(name), std::move(about));
  cmd.with_effect(effect);
  add_agent_ref(cmd);
  // Runs after add_agent_ref so that HOST stays the first positional and the subcommand's own ones
  // follow, as in `agent action HOST settings log_level=debug`.
  add_args(cmd);
  return cmd;
}

// The names must match those declared in augment_agent_command letter for letter. A subcommand
// declared there but not listed here parses and then ends in the unrecognized_subcommand error.
Result<AgentCommand> read_agent_subcommand(const std::string& name, const Matches& m) {
  if (name == "show") return read_ref_only<AgentShow>(m);
  if (name == "config") return read_config(m);
  if (name == "pipeline") return read_pipeline(m);
  if (name == "live") return read_ref_only<AgentLive>(m);
  if (name == "tap") return read_tap(m);
  if (name == "restart") return read_ref_only<AgentRestart>(m);
  if (name == "logs") return read_logs(m);
  if (name == "events") return read_ref_only<AgentEvents>(m);
  if (name == "approve") return read_approve(m);
  if (name == "quarantine") return read_quarantine(m);
  if (name == "release") return read_ref_only<AgentRelease>(m);
  if (name == "action") return read_action(m);
  if (name == "diagnostics") return read_diagnostics(m);
  if (name == "revoke-credential") return read_ref_only<AgentRevokeCredential>(m);
  if (name == "forget") return read_ref_only<AgentForget>(m);
  if (name == "enroll") return read_enroll(m);
  return unrecognized_subcommand(name);
}

// Used between polls of a queued or running tap. It converts implicitly to the milliseconds
// TapSleep takes, so the callback receives 1000 ms.
constexpr std::chrono::seconds kTapPollPause{1};

// The agent a subcommand acts on, with its API path. An agent record
// without a text id has no path of its own: refusing it here keeps any
// request away from the collection's URL.
struct FoundAgent {
  Json record;
  // Base for the agent's other URLs: callers append "/config", "/taps" and the like, and `show`
  // and `forget` use it as it is.
  std::string path;
  // It also decides which listing `agent logs` fetches.
  std::string kind;  // as the confirmations show it
};

// Fails before any request to an agent's own URL if the host and kind don't lead to one agent, or
// if its record gives no path. Writes built on it are therefore never sent for an unresolved
// agent.
Result<FoundAgent> find_agent(const CommandContext& ctx, const AgentRef& ref) {
  WICK_ASSIGN(Json record, resolve_host_agent(ctx, ref.host, ref.kind));
  WICK_ASSIGN(std::string path, agent_url_path(record, ref.host));
  // Path and kind are both taken from the record before the next line moves it away.
  std::string kind = field_text(record, "kind");
  return FoundAgent{std::move(record), std::move(path), std::move(kind)};
}

// Fixes the kind for the diagnostics subcommands, so a host with several agents needs no `--kind`
// there.
Result<FoundAgent> find_elastic_agent(const CommandContext& ctx, const std::string& host) {
  return find_agent(ctx, AgentRef{host, AgentKind::ElasticAgent});
}

// Callers come here after their write has succeeded. If printing fails, the command ends with that
// error although the change on the server stands.
Result<int> confirm(const CommandContext& ctx, const std::string& message) {
  WICK_TRY(print_ok_message(ctx, message));
  return 0;
}

Result<int> run_one(const CommandContext& ctx, const AgentShow& c) {
  WICK_ASSIGN(FoundAgent agent, find_agent(ctx, c.ref));
  // The resolved record serves just for its path; what is shown comes from this second read of the
  // agent's own URL.
  WICK_ASSIGN(Json reply, ApiClient(ctx.client).call(get_request(agent.path), ObjectRead{}));
  WICK_TRY(render_agent(ctx, reply));
  return 0;
}

Result<int> run_one(const CommandContext& ctx, const AgentConfig& c) {
  WICK_ASSIGN(FoundAgent agent, find_agent(ctx, c.ref));
  // Served wins over applied, and desired is what remains: `--applied` gives "applied", while both
  // `--desired` and no flag at all give "desired".
  const char* which = c.served ? "served" : c.applied ? "applied" : "desired";
  WICK_ASSIGN(Json reply, ApiClient(ctx.client).call(get_request(agent.path + "/config?which=" + which), ObjectRead{}));
  WICK_TRY(render_agent_config(ctx, reply));
  return 0;
}

Result<int> run_one(const CommandContext& ctx, const AgentPipeline& c) {
  WICK_ASSIGN(FoundAgent agent, find_agent(ctx, c.ref));
  // With the defaults the query carries which=applied, measure=received and minutes=15. The values
  // go through path_with_query rather than being glued on as in `config`, where `which` is one of
  // three fixed literals.
  WICK_ASSIGN(Json reply,
              ApiClient(ctx.client)
                  .call(get_request(path_with_query(
                            agent.path + "/pipeline",
                            {{"which", c.which}, {"measure", c.measure}, {"minutes", std::to_string(c.minutes)}})),
                        ObjectRead{}));
  WICK_TRY(render_agent_pipeline(ctx, reply));
  return 0;
}

Result<int> run_one(const CommandContext& ctx, const AgentLive& c) {
  WICK_ASSIGN(FoundAgent agent, find_agent(ctx, c.ref));
  WICK_ASSIGN(Json reply, ApiClient(ctx.client).call(get_request(agent.path + "/live"), ObjectRead{}));
  WICK_TRY(render_agent_live(ctx, reply));
  // The reply has been printed by now whatever the state is; the state affects the exit status
  // alone. A missing or non-text state counts as not done and gives 3, so a script can tell a
  // finished answer from an unfinished one.
  const Json& state = member_or_null(reply, "state");
  return state.is_string() && state.get<std::string>() == "done" ? 0 : 3;
}

// Not poll_until_final: each poll's events are printed as they come, a done
// tap that still hands out events is asked again at once, the pause is the
// tap's own, and any state but queued, running and done is an error.
Result<int> run_one(const CommandContext& ctx, const AgentTap& c, const TapSleep& sleep) {
  WICK_ASSIGN(FoundAgent agent, find_agent(ctx, c.ref));
  const ApiClient client(ctx.client);
  // All six keys are always sent; without `--max-events` the last one is null rather than left
  // out.
  Json body = {{"outputs", string_array(c.outputs)},
               {"inputs", string_array(c.inputs)},
               {"limit", c.limit},
               {"interval_ms", c.interval_ms},
               {"seconds", c.seconds},
               {"max_events", c.max_events ? Json(*c.max_events) : Json()}};
  const std::string taps = agent.path + "/taps";
  WICK_ASSIGN(Json created, client.call(json_request(HttpMethod::Post, taps, body), ObjectRead{}));
  // The POST creates the tap and its reply names it. A reply without a usable id ends the command
  // here, before any poll. The id is encoded as one path segment below, so a slash in it can't
  // change the URL's structure.
  WICK_ASSIGN(const std::string tap_id, reply_id(created, HttpMethod::Post, taps));
  const std::string tap_path = taps + "/" + encode_path_segment(tap_id);
  // Cursor of the poll loop: each request asks for what comes after it, starting at 0, and each
  // reply's `next` moves it on. A reply without an integer `next` leaves it where it is, and the
  // following poll asks from the same place.
  std::int64_t after = 0;
  for (;;) {
    WICK_ASSIGN(Json poll, client.call(get_request(tap_path + "?after=" + std::to_string(after)), ObjectRead{}));
    const Json& events = member_or_null(poll, "events");
    if (events.is_array()) {
      for (const Json& item : events) {
        const Json& event = member_or_null(item, "event");
        // Each item wraps an event record, which in turn holds the sampled event under the same
        // key "event". With JSON output the whole record is printed, otherwise the inner event
        // alone; both take one compact line each.
        WICK_TRY(print_line(ctx, to_json_compact(ctx.json ? event : member_or_null(event, "event"))));
      }
    }
    // The cursor has to move before the state is examined, because both `continue` paths below go
    // straight to the next request. Left behind, it would have the same events printed again.
    if (auto next = int64_value(member_or_null(poll, "next"))) after = *next;
    const Json& state = member_or_null(poll, "state");
    // The "?" stands in the error message for a state that is absent or not text.
    const std::string state_text = string_or(state, "?");
    if (state.is_string() && state_text == "done") {
      // A done tap may still have events waiting, so the loop ends only on a done reply with an
      // empty batch. For example: queued, pause; running with 3 events, pause; done with 2 events,
      // ask again at once; done with none, return 0.
      if (events.is_array() && !events.empty()) continue;
      return 0;
    }
    if (state.is_string() && (state_text == "running" || state_text == "queued")) {
      sleep(kTapPollPause);
      continue;
    }
    // Reached for any other state, a missing one included. The events printed so far stay on the
    // output, and the fallback text is used if the reply has no text under "error".
    return Error("tap " + shown_text(state_text) + ": " +
                 shown_text(string_or(member_or_null(poll, "error"), "the connector did not run it")));
  }
}

Result<int> run_one(const CommandContext& ctx, const AgentRestart& c) {
  WICK_ASSIGN(FoundAgent agent, find_agent(ctx, c.ref));
  // This POST has no parameters and sends an empty object as its body. The reply is kept, unlike
  // in approve or quarantine, because the output is rendered from it.
  WICK_ASSIGN(WriteReply reply,
              ApiClient(ctx.client)
                  .call(json_request(HttpMethod::Post, agent.path + "/restart", Json::object()), ConfirmedWrite{}));
  WICK_TRY(render_restart(ctx, shown_write(ctx, reply)));
  return 0;
}

Result<int> run_one(const CommandContext& ctx, const AgentLogs& c) {
  WICK_ASSIGN(FoundAgent agent, find_agent(ctx, c.ref));
  // Tests the kind in the resolved record and not c.ref.kind, which is empty when the user left
  // out `--kind`. An elastic-agent is shown by its components and units, and `--level` plays no
  // part in that request.
  if (agent.kind == "elastic-agent") {
    WICK_TRY(fetch_and_print_reply_listing(ctx, agent.path + "/components", agent_unit_columns()));
    return 0;
  }
  // Stays empty without `--level`; otherwise `--level warn` is sent as level=WARN.
  std::optional<std::string> level;
  if (c.level) level = upper_case(*c.level);
  WICK_TRY(fetch_and_print_reply_listing(ctx, path_with_query(agent.path + "/logs", {{"level", level}}),
                                         agent_log_columns()));
  return 0;
}

Result<int> run_one(const CommandContext& ctx, const AgentEvents& c) {
  WICK_ASSIGN(FoundAgent agent, find_agent(ctx, c.ref));
  WICK_TRY(fetch_and_print_reply_listing(ctx, agent.path + "/events", agent_event_columns()));
  return 0;
}

Result<int> run_one(const CommandContext& ctx, const AgentApprove& c) {
  WICK_ASSIGN(FoundAgent agent, find_agent(ctx, c.ref));
  // Built before the POST, so a label that label_object rejects stops the command with the
  // enrollment still unapproved.
  WICK_ASSIGN(Json labels, label_object(c.labels));
  WICK_TRY(ApiClient(ctx.client)
               .call(json_request(HttpMethod::Post, agent.path + "/approve", Json{{"labels", std::move(labels)}}),
                     ConfirmedWrite{}));
  return confirm(ctx, "approved " + agent.kind + " agent on " + c.ref.host);
}

Result<int> run_one(const CommandContext& ctx, const AgentQuarantine& c) {
  WICK_ASSIGN(FoundAgent agent, find_agent(ctx, c.ref));
  // The doubled braces make an object with the single key "reason" and not an array of two
  // strings. The agent is named in the message from its resolved kind, which is known even without
  // `--kind`.
  WICK_TRY(ApiClient(ctx.client)
               .call(json_request(HttpMethod::Post, agent.path + "/quarantine", Json{{"reason", c.reason}}),
                     ConfirmedWrite{}));
  return confirm(ctx, "quarantined " + agent.kind + " agent on " + c.ref.host);
}

Result<int> run_one(const CommandContext& ctx, const AgentRelease& c) {
  WICK_ASSIGN(FoundAgent agent, find_agent(ctx, c.ref));
  // Undoes quarantine by a DELETE on the same "/quarantine" URL that quarantine posts to, and so
  // needs no body.
  WICK_TRY(ApiClient(ctx.client).call(ApiRequest(HttpMethod::Delete, agent.path + "/quarantine"), ConfirmedWrite{}));
  return confirm(ctx, "released " + agent.kind + " agent on " + c.ref.host);
}

Result<int> run_one(const CommandContext& ctx, const AgentAction& c) {
  WICK_ASSIGN(FoundAgent agent, find_agent(ctx, c.ref));
  WICK_ASSIGN(Json data, label_object(c.data));
  // For `agent action HOST settings log_level=debug` the type is "SETTINGS" and the data comes
  // from the word log_level=debug. Without data words, as for a retried upgrade, label_object gets
  // an empty list.
  const Json body{{"type", upper_case(c.action)}, {"data", std::move(data)}};
  WICK_ASSIGN(
      WriteReply reply,
      ApiClient(ctx.client).call(json_request(HttpMethod::Post, agent.path + "/actions", body), ConfirmedWrite{}));
  WICK_TRY(render_action_queued(ctx, shown_write(ctx, reply, Json{{"type", upper_case(c.action)}})));
  return 0;
}

Result<int> run_one(const CommandContext& ctx, const DiagnosticsRequest& c) {
  WICK_ASSIGN(FoundAgent agent, find_elastic_agent(ctx, c.host));
  // Starts as an empty object so that the request carries an object under "data" even without
  // `--cpu`; with the flag it holds additional_metrics set to ["CPU"].
  Json data = Json::object();
  if (c.cpu) data["additional_metrics"] = Json::array({"CPU"});
  const Json body{{"type", "REQUEST_DIAGNOSTICS"}, {"data", std::move(data)}};
  // Goes to the same "/actions" URL as `agent action`, with the type fixed here instead of typed
  // by the user.
  WICK_ASSIGN(
      WriteReply reply,
      ApiClient(ctx.client).call(json_request(HttpMethod::Post, agent.path + "/actions", body), ConfirmedWrite{}));
  WICK_TRY(render_diagnostics_request(ctx, shown_write(ctx, reply), c.host));
  return 0;
}

Result<int> run_one(const CommandContext& ctx, const DiagnosticsList& c) {
  WICK_ASSIGN(FoundAgent agent, find_elastic_agent(ctx, c.host));
  WICK_TRY(fetch_and_print_reply_listing(ctx, agent.path + "/diagnostics", diagnostics_columns()));
  return 0;
}

// Looks up the request in the agent's listing first, because the bundle's file name comes from
// there, and then settles the output name, downloads and writes, in that order. An action id that
// isn't listed ends the command before the bundle is asked for.
Result<int> run_one(const CommandContext& ctx, const DiagnosticsDownload& c) {
  WICK_ASSIGN(FoundAgent agent, find_elastic_agent(ctx, c.host));
  const ApiClient client(ctx.client);
  WICK_ASSIGN(Json list, client.call(get_request(agent.path + "/diagnostics"), ListingRead{}));
  // Null until a match is found, which is what the test after the loop relies on. The matching
  // item is copied, and the first match wins. Items whose action_id isn't text are passed over.
  Json request;
  const Json& items = member_or_null(list, "items");
  if (items.is_array()) {
    for (const Json& item : items) {
      const Json& id = member_or_null(item, "action_id");
      if (id.is_string() && id.get_ref<const std::string&>() == c.action) {
        request = item;
        break;
      }
    }
  }
  if (request.is_null()) return Error("no diagnostics request " + shown_text(c.action) + " on " + shown_text(c.host));
  // Made from the command's directory, the `--out` value if there is one, and the file name of the
  // listed request.
  const BundleFile file = bundle_file(ctx.cwd, c.out, member_or_null(request, "file_name"));
  // Has to come before the download: the delivery is recorded, so a name that is already taken
  // should be refused before the bundle is fetched and not after.
  WICK_TRY(refuse_taken_name(file));
  // The whole bundle is held in memory before the file is touched, so a download that fails leaves
  // no partial file behind.
  WICK_ASSIGN(std::string bytes,
              client.get_bytes(agent.path + "/diagnostics/" + encode_path_segment(c.action) + "/bundle"));
  WICK_TRY(write_bundle_file(file, bytes));
  WICK_TRY(render_bundle_download(ctx, Json{{"file", file.path.string()}, {"size", bytes.size()}}));
  return 0;
}

Result<int> run_one(const CommandContext& ctx, const DiagnosticsCommand& c) {
  // The overloads for the inner records must stand above this function, as the call in the generic
  // lambda finds names of the unnamed namespace only if they are declared earlier. A new
  // alternative also needs its own overload: without one it would convert back to
  // DiagnosticsCommand and this function would call itself without end.
  return std::visit([&](const auto& d) { return run_one(ctx, d); }, c);
}

Result<int> run_one(const CommandContext& ctx, const AgentRevokeCredential& c) {
  WICK_ASSIGN(FoundAgent agent, find_agent(ctx, c.ref));
  // The body is an empty object, since the URL alone says which agent's credential is meant.
  WICK_TRY(
      ApiClient(ctx.client)
          .call(json_request(HttpMethod::Post, agent.path + "/revoke-credential", Json::object()), ConfirmedWrite{}));
  return confirm(ctx, "revoked the credential of the " + agent.kind + " agent on " + c.ref.host);
}

Result<int> run_one(const CommandContext& ctx, const AgentForget& c) {
  WICK_ASSIGN(FoundAgent agent, find_agent(ctx, c.ref));
  // The DELETE goes to the agent's path itself, with no suffix. This is where find_agent's
  // insistence on an id matters most: a path without one would aim the deletion at the collection.
  WICK_TRY(ApiClient(ctx.client).call(ApiRequest(HttpMethod::Delete, std::string(agent.path)), ConfirmedWrite{}));
  return confirm(ctx, "forgot the " + agent.kind + " agent on " + c.ref.host);
}

// No find_agent here: the command enrolls this machine and its record has no AgentRef to resolve.
Result<int> run_one(const CommandContext& ctx, const AgentEnroll& c) { return enroll_agent(ctx, c); }

// The pause of ordinary runs, passed on by run_agent_command; it blocks the calling thread.
void real_sleep(std::chrono::milliseconds pause) { std::this_thread::sleep_for(pause); }

}  // namespace

void augment_agents_command(CommandDef& command) {
  command.with_effect(CommandEffect::RemoteRead);
  // The summary has its own `--selector` and `--kind`, read from its own matches. Its kind is a
  // single value, unlike the comma-separated list of the listing.
  command.subcommand(CommandDef("summary", "Counts grouped by health, sync, version, revisions or label keys")
                         .with_effect(CommandEffect::RemoteRead)
                         .arg(ArgDef::option("by").repeated().split_at(',').make_required())
                         .arg(ArgDef::option("selector"))
                         .arg(ArgDef::option("kind").one_of(possible_value_names<AgentKind>())));
  command.arg(ArgDef::option("selector"))
      .arg(kind_list_option())
      .arg(ArgDef::option("health"))
      .arg(ArgDef::option("sync"))
      .arg(ArgDef::option("version"))
      .arg(ArgDef::option("sort").allow_leading_hyphen().with_help(
          "Order: external_id, host_name, kind, health, sync, version, applied_revision or last_seen_at; a "
          "leading '-' descends"));
  // With a summary the run step ignores the listing's filter and sort, so giving both is refused
  // rather than letting options go without effect.
  command.conflict_args_with_subcommands();
}

// Fills the listing's fields in every case and adds the summary if that subcommand was chosen. A
// null subcommand name is the ordinary case here, the plain listing, and not an error as it is for
// `diagnostics`.
Result<std::any> read_agents_command(const Matches& matches) {
  AgentsArgs args;
  args.filter.selector = matches.get_one("selector");
  // Keeps the order in which the kinds were typed and doesn't drop duplicates.
  for (const std::string& name : matches.get_many("kind")) {
    auto kind = parse_value<AgentKind>(name);
    if (!kind) return missing_value("kind");
    args.filter.kind.push_back(*kind);
  }
  args.filter.health = matches.get_one("health");
  args.filter.sync = matches.get_one("sync");
  args.filter.version = matches.get_one("version");
  args.sort = matches.get_one("sort");
  const std::string* name = matches.subcommand_name();
  if (name && *name == "summary") {
    const Matches& sub = *matches.subcommand_matches();
    AgentsSummary summary;
    summary.by = sub.get_many("by");
    summary.selector = sub.get_one("selector");
    WICK_ASSIGN(summary.kind, optional_kind(sub, "kind"));
    args.summary = std::move(summary);
  }
  return std::any(std::move(args));
}

// Every name added here needs its branch in read_agent_subcommand, and the arguments a helper adds
// need the matching reader.
void augment_agent_command(CommandDef& command) {
  command.subcommand(
      on_agent("show", "Health, sync and reason, desired/served/applied, flags, identity", CommandEffect::RemoteRead));
  command.subcommand(on_agent("config", "A rendered config of the agent", CommandEffect::RemoteRead, add_config_args));
  command.subcommand(on_agent("pipeline", "Native Vector component graph and runtime history",
                              CommandEffect::RemoteRead, add_pipeline_args));
  command.subcommand(on_agent("live",
                              "The components a pod enrolled through a connector runs, with counters, from its API",
                              CommandEffect::RemoteRead));
  // The effect is RemoteRun and not RemoteRead: the command creates a tap on the server before it
  // reads events.
  command.subcommand(
      on_agent("tap", "Sample the events of a pod enrolled through a connector, redacted; prints them as JSON lines",
               CommandEffect::RemoteRun, add_tap_args));
  command.subcommand(
      on_agent("restart", "Restart the pod of an agent enrolled through a connector", CommandEffect::RemoteWrite));
  command.subcommand(on_agent("logs", "Heartbeat logs, or component and unit state for Elastic Agent",
                              CommandEffect::RemoteRead, add_logs_args));
  command.subcommand(on_agent("events", "Status transitions", CommandEffect::RemoteRead));
  command.subcommand(on_agent("approve", "Approve a pending enrollment, optionally setting manual labels",
                              CommandEffect::RemoteWrite, add_approve_args));
  command.subcommand(
      on_agent("quarantine", "Stop config and secret delivery", CommandEffect::RemoteWrite, add_quarantine_args));
  command.subcommand(on_agent("release", "Resume config and secret delivery", CommandEffect::RemoteWrite));
  command.subcommand(on_agent("action", "Queue an action (Elastic Agent), e.g. settings log_level=debug",
                              CommandEffect::RemoteWrite, add_action_args));
  // Built without on_agent, which would add HOST and `--kind` to `diagnostics` itself; here they
  // belong to the subcommands below it. The effect is set on those too.
  CommandDef diagnostics("diagnostics", "Elastic Agent diagnostics bundles");
  add_diagnostics_commands(diagnostics);
  command.subcommand(std::move(diagnostics));
  command.subcommand(on_agent("revoke-credential", "Force re-enrollment", CommandEffect::RemoteWrite));
  command.subcommand(on_agent("forget", "Forget the instance", CommandEffect::RemoteWrite));
  // Built by hand as well, because enroll names the kind of agent to set up as its positional and
  // takes no HOST.
  CommandDef enroll("enroll", "Enroll this machine and write the env file");
  enroll.with_effect(CommandEffect::RemoteWrite);
  add_enroll_args(enroll);
  command.subcommand(std::move(enroll));
}

Result<std::any> read_agent_command(const Matches& matches) {
  WICK_ASSIGN(ChosenSubcommand chosen, chosen_subcommand(matches));
  WICK_ASSIGN(AgentCommand command, read_agent_subcommand(chosen.name, *chosen.matches));
  // The any has to hold an AgentCommand and not the bare record inside it: the any_cast in
  // run_agent_command matches the exact type and would throw std::bad_any_cast for an AgentShow.
  return std::any(std::move(command));
}

Result<int> run_agents_command(const CommandContext& ctx, const std::any& record) {
  const auto& args = std::any_cast<const AgentsArgs&>(record);
  if (args.summary) {
    const AgentsSummary& s = *args.summary;
    // Parsed just to report a malformed selector before any request; the result is dropped and the
    // text goes to the server as typed.
    if (s.selector) WICK_TRY(parse_selector_arg(*s.selector));
    std::optional<std::string> kind;
    if (s.kind) kind = std::string(fmt_agent_kind(*s.kind));
    // The grouping keys travel as one value: `--by health,sync` and `--by health --by sync` are
    // both joined to "health,sync". The same keys go to the renderer with the reply.
    WICK_ASSIGN(Json reply, ApiClient(ctx.client)
                                .call(get_request(path_with_query(
                                          "/api/v1/agents/summary",
                                          {{"group_by", joined(s.by, ",")}, {"selector", s.selector}, {"kind", kind}})),
                                      ObjectRead{}));
    WICK_TRY(render_agents_summary(ctx, reply, s.by));
    return 0;
  }
  const AgentFilter& f = args.filter;
  if (f.selector) WICK_TRY(parse_selector_arg(*f.selector));
  std::optional<std::string> kinds;
  // Left unset when no kind was given, so that an absent filter isn't turned into an empty string;
  // several kinds become one comma-joined value.
  if (!f.kind.empty()) kinds = joined(agent_kind_names(f.kind), ",");
  // The sort text is passed on as typed, including a leading '-' as in -last_seen_at. An unknown
  // sort field isn't caught here.
  const std::string path = path_with_query("/api/v1/agents", {{"selector", f.selector},
                                                              {"kind", kinds},
                                                              {"health", f.health},
                                                              {"sync", f.sync},
                                                              {"version", f.version},
                                                              {"sort", args.sort}});
  WICK_TRY(fetch_and_print_listing(ctx, path, agent_row_headers(), agent_row));
  return 0;
}

Result<int> run_agent_command(const CommandContext& ctx, const std::any& command) {
  // Casting to a const reference avoids copying the record, which stays owned by the caller's
  // std::any during the run.
  return run_agent_subcommand(ctx, std::any_cast<const AgentCommand&>(command), real_sleep);
}

Result<int> run_agent_subcommand(const CommandContext& ctx, const AgentCommand& command, const TapSleep& sleep) {
  return std::visit(
      [&](const auto& c) {
        // The tap overload alone takes the pause. The test must be `if constexpr`: a plain `if`
        // would also compile the two-argument call for AgentTap, for which there is no overload. A
        // new record in AgentCommand without a run_one overload likewise fails to compile here, so
        // it can't be forgotten.
        if constexpr (std::is_same_v<std::decay_t<decltype(c)>, AgentTap>) {
          return run_one(ctx, c, sleep);
        } else {
          return run_one(ctx, c);
        }
      },
      command);
}

}  // namespace wick
