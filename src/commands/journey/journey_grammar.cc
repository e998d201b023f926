/*
 * Describes two nested command trees to the parser and turns a parsed line back into typed
 * records. The augment functions run before parsing and fill a CommandDef with subcommands,
 * arguments and effects; the readers run afterwards, pick the chosen subcommand and fetch its
 * values. Both halves meet through plain string ids such as "screenshot", so renaming an id or
 * subcommand means changing its declaration and its reader together. The explore tree hangs inside
 * the journey tree, and the journey reader passes the nested matches on to the explore reader in
 * the same way.
 */
#include "commands/journey/journey_grammar.h"

#include <utility>

#include "commands/chosen_subcommand.h"
#include "grammar/command_def.h"
#include "grammar/matches.h"
#include "grammar/reader_errors.h"

namespace wick {
namespace {

// Shared by `explore start` and `try`, where leaving the option out means one runner picked by the
// server. `run` has its own wording, because there the default is all runners of the journey.
constexpr const char* kRunnerChoiceHelp = "Exploration runner: host name or agent id (default: picked by the server)";

// The id is also the long option's name and the key the readers use: "allow" is typed as --allow
// and read with get_many("allow").
ArgDef text_option(std::string id, std::string value_name, std::string help = {}) {
  return ArgDef::option(std::move(id)).with_value_name(std::move(value_name)).with_help(std::move(help));
}

// Only the value's type differs from text_option. The path need not exist, so the same helper
// serves files to read and files or directories still to be written.
ArgDef path_option(std::string id, std::string value_name, std::string help = {}) {
  return text_option(std::move(id), std::move(value_name), std::move(help)).path();
}

// One definition for `do`, `snapshot` and `stop`. The option is not required; without it the
// record carries no session, and the choice is left to the code that runs the command.
ArgDef session_option() { return text_option("session", "SESSION"); }

}  // namespace

void augment_explore_commands(CommandDef& explore) {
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
  // SCRIPT is optional because --file can supply the fragment. No conflict is declared between
  // them: `do x --file f.js` yields a record with both set, so whoever consumes the record meets
  // that case, and the case with neither.
  explore.subcommand(
      CommandDef("do", "Run a script fragment against the session's page")
          .with_effect(CommandEffect::RemoteRun)
          .arg(ArgDef::positional("script")
                   .with_value_name("SCRIPT")
                   .make_required(false)
                   .with_help("Journey API calls, e.g. 'app.click({ role: \"button\", name: \"Next\" })'"))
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
  // The one explore subcommand marked RemoteWrite; the others are RemoteRun or RemoteRead.
  explore.subcommand(
      CommandDef("pair", "A pairing code and the command that lends this computer as your exploration runner")
          .with_effect(CommandEffect::RemoteWrite));
}

// Expects the matches of `explore` itself, not of the whole line. An error from chosen_subcommand
// ends the function at once.
Result<ExploreCommand> explore_command_from_matches(const Matches& matches) {
  WICK_ASSIGN(ChosenSubcommand chosen, chosen_subcommand(matches));
  // The ids read below were declared on the chosen subcommand, so they are looked up in its own
  // matches rather than in those of `explore`.
  const Matches& m = *chosen.matches;
  if (chosen.name == "start") {
    // Fields are filled by position, so this order has to follow ExploreStart's. Most are optional
    // texts, and two swapped ones would still compile. Values of --allow keep the typed order and
    // are not split: `--allow a --allow b,c` gives {"a", "b,c"}, and no --allow gives an empty
    // list.
    return ExploreCommand(ExploreStart{m.get_one("url"), m.get_one("app"), m.get_one("journey"),
                                       m.get_many("allow"), m.get_one("viewport"), m.get_one("runner"),
                                       m.get_one("screenshot")});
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
  // The parser already refuses words it does not know, so this is reached when a subcommand is
  // declared above but has no branch here.
  return unrecognized_subcommand(chosen.name);
}

// Positionals are required unless make_required(false) says otherwise, so `show` without NAME is
// refused by the parser before the reader runs.
void augment_journey_commands(CommandDef& journey) {
  journey.subcommand(CommandDef("list", "Journeys with runners and latest results")
                         .with_effect(CommandEffect::RemoteRead)
                         .arg(text_option("status", "STATUS")));
  journey.subcommand(CommandDef("show", "A journey")
                         .with_effect(CommandEffect::RemoteRead)
                         .arg(ArgDef::positional("name").with_value_name("NAME")));
  journey.subcommand(
      CommandDef("run", "Run a journey now on its runners, or one")
          .with_effect(CommandEffect::RemoteRun)
          .arg(ArgDef::positional("name").with_value_name("NAME"))
          .arg(text_option("runner", "RUNNER", "One runner: host name or agent id (default: all runners of the journey)")));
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
  // Built and filled as a local, then moved into the tree. Everything has to be added before the
  // move, since later changes to the local would not reach `journey`.
  CommandDef explore("explore", "Explore a target on an exploration runner");
  explore.require_subcommand();
  augment_explore_commands(explore);
  journey.subcommand(std::move(explore));
  // The order of the two positionals decides their meaning: in `import-chrome login rec.json` the
  // first word is the name and the second the file. It is the one subcommand here with a local
  // effect.
  journey.subcommand(CommandDef("import-chrome", "Convert a Chrome Recorder export into a Journey file")
                         .with_effect(CommandEffect::LocalStage)
                         .arg(ArgDef::positional("name").with_value_name("NAME"))
                         .arg(ArgDef::positional("file").with_value_name("FILE").path())
                         .arg(text_option("owner", "OWNER", "Owner team (default: a placeholder to fill in)"))
                         .arg(text_option("selector", "SELECTOR", "Runner selector in the short form"))
                         .arg(text_option("interval", "INTERVAL")));
}

// Expects the matches of `journey`. Positionals go through required_value, which reports a missing
// one as an error, while options use get_one and stay empty when not given.
Result<JourneyCommand> journey_command_from_matches(const Matches& matches) {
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
    // Here m holds the matches of `explore`, so the nested reader finds the next word in it:
    // `journey explore stop` picks "explore" in this function and "stop" in that one.
    WICK_ASSIGN(ExploreCommand explore, explore_command_from_matches(m));
    return JourneyCommand(JourneyExplore{std::move(explore)});
  }
  if (chosen.name == "import-chrome") {
    WICK_ASSIGN(std::string name, required_value(m, "name"));
    WICK_ASSIGN(std::string file, required_value(m, "file"));
    // Name and file are both strings, so swapping them would compile and quietly exchange their
    // roles.
    return JourneyCommand(JourneyImportChrome{std::move(name), std::move(file), m.get_one("owner"),
                                              m.get_one("selector"), m.get_one("interval")});
  }
  return unrecognized_subcommand(chosen.name);
}

}  // namespace wick
