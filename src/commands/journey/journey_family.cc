/*
 * Declares the `journey` command line, turns its parsed matches into one typed record and runs
 * that record. Control passes through three hooks in order: augment_journey_command states the
 * grammar, read_journey_command picks the variant alternative for the chosen subcommand, and
 * run_journey_command visits it and lands in the run_one overload for its type. Grammar and
 * readers are tied only by ids written as text, so an id changed in one must be changed in the
 * other. `run` and `try` print their reply before they give the exit code, so a result that did
 * not pass is still shown.
 */
#include "commands/journey/journey_family.h"

#include <filesystem>
#include <utility>

#include "api/api_client.h"
#include "api/http_message.h"
#include "api/path_with_query.h"
#include "api/resource_paths.h"
#include "commands/framework/chosen_subcommand.h"
#include "commands/framework/command_context.h"
#include "commands/framework/listing_fetch.h"
#include "commands/journey/evidence.h"
#include "commands/journey/explore.h"
#include "commands/journey/import_chrome.h"
#include "commands/journey/journey_file.h"
#include "commands/journey/journey_render.h"
#include "commands/journey/text_member.h"
#include "commands/journey/try_output.h"
#include "core/json.h"
#include "grammar/command_def.h"
#include "grammar/matches.h"
#include "grammar/reader_errors.h"
#include "output/print.h"
#include "output/terminal_text.h"

namespace wick {
namespace {

// Shared by `explore start` and `try`. `run` has its own text, because without --runner it takes
// all runners of the journey.
constexpr const char* kRunnerChoiceHelp = "Exploration runner: host name or agent id (default: picked by the server)";

// An option that takes a value. The result is returned by value, so callers chain further rules
// such as repeated() or conflicts_with_arg() onto it.
ArgDef text_option(std::string id, std::string value_name, std::string help = {}) {
  return ArgDef::option(std::move(id)).with_value_name(std::move(value_name)).with_help(std::move(help));
}

// A text option marked as a path as well; the record still holds the text as typed.
ArgDef path_option(std::string id, std::string value_name, std::string help = {}) {
  return text_option(std::move(id), std::move(value_name), std::move(help)).path();
}

ArgDef session_option() { return text_option("session", "SESSION"); }

// The ids given here are the keys that read_explore asks for. Each subcommand also states its
// effect, from RemoteRead for the listings to RemoteRun for those that act on a session.
void augment_explore(CommandDef& explore) {
  // URL is optional because --app or --journey can name the target instead; of these, the grammar
  // rules out only --app together with URL.
  explore.subcommand(
      CommandDef("start", "Open a session at URL, or at a Journey file's startUrl")
          .with_effect(CommandEffect::RemoteRun)
          .arg(ArgDef::positional("url").with_value_name("URL").make_required(false))
          .arg(text_option("app", "APP", "Start this app on a runner that explores desktop apps (instead of a URL)")
                   .conflicts_with_arg("url"))
          .arg(path_option("journey", "JOURNEY",
                           "Take startUrl, allowHosts and viewport (or the app) from this Journey file"))
          .arg(text_option("allow", "HOST",
                           "Allowed host besides the start URL's (repeatable; *.example.com for subdomains)")
                   .repeated())
          .arg(text_option("viewport", "VIEWPORT", "Viewport WIDTHxHEIGHT (default 1280x800)"))
          .arg(text_option("runner", "RUNNER", kRunnerChoiceHelp))
          .arg(path_option("screenshot", "FILE", "Save a screenshot of the page (PNG)")));
  // SCRIPT is optional because --file can supply the fragment.
  explore.subcommand(
      CommandDef("do", "Run a script fragment against the session's page")
          .with_effect(CommandEffect::RemoteRun)
          .arg(ArgDef::positional("script").with_value_name("SCRIPT").make_required(false).with_help(
              "Journey API calls, e.g. 'app.click({ role: \"button\", name: \"Next\" })'"))
          .arg(path_option("file", "FILE", "Read the fragment from this file instead"))
          .arg(path_option("screenshot", "FILE", "Save a screenshot of the page after the fragment (PNG)"))
          .arg(session_option()));
  explore.subcommand(CommandDef("snapshot", "The page without acting")
                         .with_effect(CommandEffect::RemoteRun)
                         .arg(path_option("screenshot", "FILE"))
                         .arg(session_option()));
  explore.subcommand(CommandDef("stop", "End the session").with_effect(CommandEffect::RemoteRun).arg(session_option()));
  explore.subcommand(CommandDef("list", "Your open sessions").with_effect(CommandEffect::RemoteRead));
  explore.subcommand(CommandDef("runners", "Exploration runners you may use").with_effect(CommandEffect::RemoteRead));
  explore.subcommand(
      CommandDef("pair", "A pairing code and the command that lends this computer as your exploration runner")
          .with_effect(CommandEffect::RemoteWrite));
}

// Takes the matches of `explore` itself and goes one level further down, to the subcommand chosen
// below it.
Result<ExploreCommand> read_explore(const Matches& matches) {
  WICK_ASSIGN(ChosenSubcommand chosen, chosen_subcommand(matches));
  const Matches& m = *chosen.matches;
  if (chosen.name == "start") {
    // The values fill the record by position, so their order must be that of the fields in
    // ExploreStart. Most are optional strings, and two swapped ones would still compile.
    return ExploreCommand(ExploreStart{m.get_one("url"), m.get_one("app"), m.get_one("journey"), m.get_many("allow"),
                                       m.get_one("viewport"), m.get_one("runner"), m.get_one("screenshot")});
  }
  if (chosen.name == "do") {
    return ExploreCommand(
        ExploreDo{m.get_one("script"), m.get_one("file"), m.get_one("screenshot"), m.get_one("session")});
  }
  if (chosen.name == "snapshot") return ExploreCommand(ExploreSnapshot{m.get_one("screenshot"), m.get_one("session")});
  if (chosen.name == "stop") return ExploreCommand(ExploreStop{m.get_one("session")});
  if (chosen.name == "list") return ExploreCommand(ExploreList{});
  if (chosen.name == "runners") return ExploreCommand(ExploreRunners{});
  if (chosen.name == "pair") return ExploreCommand(ExplorePair{});
  // A subcommand added to the grammar without a branch above ends here as an error.
  return unrecognized_subcommand(chosen.name);
}

// Maps the chosen subcommand to its record. A missing required value or an unreadable flag returns
// its error at once, so a record is built only from complete values.
Result<JourneyCommand> read_journey(const Matches& matches) {
  WICK_ASSIGN(ChosenSubcommand chosen, chosen_subcommand(matches));
  const Matches& m = *chosen.matches;
  if (chosen.name == "list") return JourneyCommand(JourneyList{m.get_one("status")});
  if (chosen.name == "show") {
    WICK_ASSIGN(std::string name, required_value(m, "name"));
    return JourneyCommand(JourneyShow{std::move(name)});
  }
  if (chosen.name == "run") {
    WICK_ASSIGN(std::string name, required_value(m, "name"));
    return JourneyCommand(JourneyRun{std::move(name), m.get_one("runner")});
  }
  if (chosen.name == "runs") {
    WICK_ASSIGN(std::string name, required_value(m, "name"));
    WICK_ASSIGN(bool all, read_flag(m, "all"));
    return JourneyCommand(JourneyRuns{std::move(name), all});
  }
  if (chosen.name == "run-show") {
    WICK_ASSIGN(std::string run, required_value(m, "run"));
    return JourneyCommand(JourneyRunShow{std::move(run), m.get_one("evidence")});
  }
  if (chosen.name == "try") {
    WICK_ASSIGN(std::string file, required_value(m, "file"));
    return JourneyCommand(JourneyTry{std::move(file), m.get_one("out"), m.get_one("runner")});
  }
  if (chosen.name == "explore") {
    // `explore` has subcommands of its own, so its matches go to the nested reader and the result
    // is wrapped as one alternative of the outer variant.
    WICK_ASSIGN(ExploreCommand explore, read_explore(m));
    return JourneyCommand(JourneyExplore{std::move(explore)});
  }
  if (chosen.name == "import-chrome") {
    WICK_ASSIGN(std::string name, required_value(m, "name"));
    WICK_ASSIGN(std::string file, required_value(m, "file"));
    return JourneyCommand(JourneyImportChrome{std::move(name), std::move(file), m.get_one("owner"),
                                              m.get_one("selector"), m.get_one("interval")});
  }
  return unrecognized_subcommand(chosen.name);
}

// The name is encoded as a single segment, so that a slash in it does not split the path; callers
// append further parts such as "/runs" after it.
std::string journey_path(const std::string& name) { return "/api/v1/journeys/" + encode_path_segment(name); }

// The one test of a pass for single runs: a missing result, one that is not text, or any other
// text counts as not passed.
bool passed(const Json& item) {
  const std::string* result = text_member(item, "result");
  return result && *result == "passed";
}

// Gives 0 once the listing is printed, whatever the latest results in it are; only a failed fetch
// or print is an error.
Result<int> run_one(const CommandContext& ctx, const JourneyList& c) {
  WICK_TRY(
      fetch_and_print_listing(ctx, path_with_query("/api/v1/journeys", {{"status", c.status}}), journey_columns()));
  return 0;
}

Result<int> run_one(const CommandContext& ctx, const JourneyShow& c) {
  WICK_ASSIGN(Json reply, ApiClient(ctx.client).call(get_request(journey_path(c.name)), ObjectRead{}));
  WICK_TRY(render_journey(ctx, reply));
  return 0;
}

Result<int> run_one(const CommandContext& ctx, const JourneyRun& c) {
  // Stays an empty object without --runner, which leaves the choice of runners to the server.
  Json body = Json::object();
  if (c.runner) body["runner"] = *c.runner;
  WICK_ASSIGN(Json reply, ApiClient(ctx.client)
                              .call(with_json_body(ApiRequest(HttpMethod::Post, journey_path(c.name) + "/runs"), body),
                                    ListingRead{}));
  WICK_TRY(render_journey_run_results(ctx, reply));
  // An `items` that is missing or not an array is handed on as null and gives 3, so a reply
  // without results does not count as a pass; an empty array gives 0.
  const Json& items = member_or_null(reply, "items");
  return all_results_passed(items.is_array() ? &items : nullptr) ? 0 : 3;
}

// Both branches fetch the same path; the filter is applied to the runs on this side. Of runs with
// the results passed, failed and passed, the plain command shows one and --all shows three. Failed
// runs in the listing do not change the exit code.
Result<int> run_one(const CommandContext& ctx, const JourneyRuns& c) {
  const std::string path = journey_path(c.name) + "/runs";
  if (c.all) {
    WICK_TRY(fetch_and_print_listing(ctx, path, journey_run_columns()));
  } else {
    WICK_TRY(fetch_and_print_listing(ctx, path, journey_run_columns(), retain_not_passed));
  }
  return 0;
}

// A path is one line: what its directory or name holds, line feeds too,
// is shown escaped.
Status print_written(const CommandContext& ctx, const std::vector<std::filesystem::path>& written) {
  // An empty list prints nothing, so callers need not ask first whether files were requested.
  for (const std::filesystem::path& path : written) {
    WICK_TRY(print_outside_text(ctx, "wrote " + single_line(path.string()) + "\n"));
  }
  return {};
}

// Fetches the run first, since its `evidence` member decides what there is to download. The exit
// code does not depend on the run's result, unlike that of `run` and `try`.
Result<int> run_one(const CommandContext& ctx, const JourneyRunShow& command) {
  WICK_ASSIGN(Json run, ApiClient(ctx.client).call(get_request(journey_run_path(command.run)), ObjectRead{}));
  std::vector<std::filesystem::path> written;
  // Declared outside the branch because the check at the end reads the same plan; without
  // --evidence it stays empty.
  EvidencePlan plan;
  if (command.evidence) {
    plan = plan_evidence(member_or_null(run, "evidence"));
    // Joining keeps an absolute path as it is: below /w, `out` becomes /w/out, while /tmp/e stays
    // /tmp/e.
    WICK_ASSIGN(written, download_evidence(ctx, command.run, plan, ctx.cwd / *command.evidence));
  }
  if (ctx.json) {
    // Added only when --evidence was given, so a missing member means that no download was asked
    // for. The paths go inside the object because lines after it would break the JSON output.
    if (command.evidence) run["evidence_files"] = path_list_json(written);
    WICK_TRY(print_json(ctx, run));
  } else {
    WICK_TRY(print_outside_text(ctx, render_journey_run_detail(run)));
    WICK_TRY(print_written(ctx, written));
  }
  // What was written is shown first; then the items that were not.
  WICK_TRY(evidence_taken_error(command.run, plan));
  return 0;
}

// Sends the content of the local file in the request, so the journey need not exist on the server
// under a name.
Result<int> run_one(const CommandContext& ctx, const JourneyTry& command) {
  WICK_ASSIGN(JourneyFile file, load_journey_file(ctx, command.file));
  Json body{{"content", file.content}, {"path", file.path}};
  if (command.runner) body["runner"] = *command.runner;
  WICK_ASSIGN(
      Json reply,
      ApiClient(ctx.client).call(json_request(HttpMethod::Post, "/api/v1/tools/journeys/try", body), ObjectRead{}));
  std::vector<std::filesystem::path> written;
  // The files are written before anything is printed, and whether or not the try passed. If
  // writing fails, the command ends with that error and the result is not shown.
  if (command.out) {
    WICK_ASSIGN(written, write_try_output(ctx.cwd / *command.out, reply));
  }
  if (ctx.json) {
    WICK_TRY(print_json(ctx, try_reply_json(reply, written)));
  } else {
    WICK_TRY(print_outside_text(ctx, render_try_result(reply)));
    WICK_TRY(print_written(ctx, written));
  }
  // Taken from the reply alone, after the output, so a failed try gives 3 with its result and
  // files already reported.
  return journey_exit_code(reply);
}

Result<int> run_one(const CommandContext& ctx, const JourneyExplore& c) { return run_explore_command(ctx, c.command); }
Result<int> run_one(const CommandContext& ctx, const JourneyImportChrome& c) {
  return run_journey_import_chrome(ctx, c);
}

}  // namespace

// Each id declared here is read back under the same text in read_journey.
void augment_journey_command(CommandDef& journey) {
  journey.subcommand(CommandDef("list", "Journeys with runners and latest results")
                         .with_effect(CommandEffect::RemoteRead)
                         .arg(text_option("status", "STATUS")));
  journey.subcommand(CommandDef("show", "A journey")
                         .with_effect(CommandEffect::RemoteRead)
                         .arg(ArgDef::positional("name").with_value_name("NAME")));
  journey.subcommand(CommandDef("run", "Run a journey now on its runners, or one")
                         .with_effect(CommandEffect::RemoteRun)
                         .arg(ArgDef::positional("name").with_value_name("NAME"))
                         .arg(text_option("runner", "RUNNER",
                                          "One runner: host name or agent id (default: all runners of the journey)")));
  journey.subcommand(CommandDef("runs", "Failed runs of a journey")
                         .with_effect(CommandEffect::RemoteRead)
                         .arg(ArgDef::positional("name").with_value_name("NAME"))
                         .arg(ArgDef::flag("all").with_help("Also passed runs")));
  journey.subcommand(CommandDef("run-show", "A run; --evidence downloads screenshot and snapshot")
                         .with_effect(CommandEffect::RemoteRead)
                         .arg(ArgDef::positional("run").with_value_name("RUN"))
                         .arg(path_option("evidence", "EVIDENCE")));
  journey.subcommand(
      CommandDef("try", "Run a Journey file once on an exploration runner")
          .with_effect(CommandEffect::RemoteRun)
          .arg(ArgDef::positional("file").with_value_name("FILE").path())
          .arg(path_option("out", "OUT", "Write result.json, a snapshot per step and the last screenshot here"))
          .arg(text_option("runner", "RUNNER", kRunnerChoiceHelp)));
  CommandDef explore("explore", "Explore a target on an exploration runner");
  explore.require_subcommand();
  // The subcommands must be added before the move below, which hands the definition over to
  // `journey`.
  augment_explore(explore);
  journey.subcommand(std::move(explore));
  journey.subcommand(CommandDef("import-chrome", "Convert a Chrome Recorder export into a Journey file")
                         .with_effect(CommandEffect::LocalStage)
                         .arg(ArgDef::positional("name").with_value_name("NAME"))
                         .arg(ArgDef::positional("file").with_value_name("FILE").path())
                         .arg(text_option("owner", "OWNER", "Owner team (default: a placeholder to fill in)"))
                         .arg(text_option("selector", "SELECTOR", "Runner selector in the short form"))
                         .arg(text_option("interval", "INTERVAL")));
}

// Wraps the record in std::any, so that the hook's signature names no journey type;
// run_journey_command is its counterpart and unwraps it.
Result<std::any> read_journey_command(const Matches& matches) {
  WICK_ASSIGN(JourneyCommand command, read_journey(matches));
  return std::any(std::move(command));
}

Result<int> run_journey_command(const CommandContext& ctx, const std::any& args) {
  // The cast throws std::bad_any_cast unless `args` holds exactly a JourneyCommand, so only a
  // value from read_journey_command fits. The visit picks the overload at compile time: a new
  // alternative without a run_one does not build.
  return std::visit([&](const auto& c) { return run_one(ctx, c); }, std::any_cast<const JourneyCommand&>(args));
}

bool all_results_passed(const Json* items) {
  if (!items) return false;
  // Stops at the first element that did not pass: passed, failed, passed gives false at the
  // second. An empty array never enters the loop.
  for (const Json& item : *items) {
    if (!passed(item)) return false;
  }
  return true;
}

bool retain_not_passed(const Json& run) { return !passed(run); }

// For replies that carry one result at the top level; the reply to `run` holds a list and goes
// through all_results_passed instead.
int journey_exit_code(const Json& reply) {
  const std::string* result = text_member(reply, "result");
  return result && *result == "passed" ? 0 : 3;
}

}  // namespace wick
