// The `journey` command family: the records of its command lines, its
// hooks, and the status rules of journey runs. Paths in the records are kept
// as typed; the run functions join them to the current directory.
#pragma once

#include <any>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/error.h"
#include "core/json_fwd.h"

namespace wick {

struct CommandDef;
class Matches;
struct CommandContext;

struct ExploreStart {
  std::optional<std::string> url;
  std::optional<std::string> app;
  std::optional<std::string> journey;
  // In command-line order; a comma inside a value does not split it.
  std::vector<std::string> allow;
  std::optional<std::string> viewport;
  std::optional<std::string> runner;
  std::optional<std::string> screenshot;
  friend bool operator==(const ExploreStart&, const ExploreStart&) = default;
};

struct ExploreDo {
  std::optional<std::string> script;
  std::optional<std::string> file;
  std::optional<std::string> screenshot;
  std::optional<std::string> session;
  friend bool operator==(const ExploreDo&, const ExploreDo&) = default;
};

struct ExploreSnapshot {
  std::optional<std::string> screenshot;
  std::optional<std::string> session;
  friend bool operator==(const ExploreSnapshot&, const ExploreSnapshot&) = default;
};

struct ExploreStop {
  std::optional<std::string> session;
  friend bool operator==(const ExploreStop&, const ExploreStop&) = default;
};

struct ExploreList {
  friend bool operator==(const ExploreList&, const ExploreList&) = default;
};
struct ExploreRunners {
  friend bool operator==(const ExploreRunners&, const ExploreRunners&) = default;
};
struct ExplorePair {
  friend bool operator==(const ExplorePair&, const ExplorePair&) = default;
};

using ExploreCommand =
    std::variant<ExploreStart, ExploreDo, ExploreSnapshot, ExploreStop, ExploreList, ExploreRunners, ExplorePair>;

struct JourneyList {
  std::optional<std::string> status;
  friend bool operator==(const JourneyList&, const JourneyList&) = default;
};

struct JourneyShow {
  std::string name;
  friend bool operator==(const JourneyShow&, const JourneyShow&) = default;
};

struct JourneyRun {
  std::string name;
  std::optional<std::string> runner;
  friend bool operator==(const JourneyRun&, const JourneyRun&) = default;
};

struct JourneyRuns {
  std::string name;
  bool all = false;
  friend bool operator==(const JourneyRuns&, const JourneyRuns&) = default;
};

struct JourneyRunShow {
  std::string run;
  std::optional<std::string> evidence;
  friend bool operator==(const JourneyRunShow&, const JourneyRunShow&) = default;
};

struct JourneyTry {
  std::string file;
  std::optional<std::string> out;
  std::optional<std::string> runner;
  friend bool operator==(const JourneyTry&, const JourneyTry&) = default;
};

struct JourneyExplore {
  ExploreCommand command;
  friend bool operator==(const JourneyExplore&, const JourneyExplore&) = default;
};

struct JourneyImportChrome {
  std::string name;
  std::string file;
  std::optional<std::string> owner;
  std::optional<std::string> selector;
  std::optional<std::string> interval;
  friend bool operator==(const JourneyImportChrome&, const JourneyImportChrome&) = default;
};

using JourneyCommand = std::variant<JourneyList, JourneyShow, JourneyRun, JourneyRuns, JourneyRunShow, JourneyTry,
                                    JourneyExplore, JourneyImportChrome>;

// Adds list, show, run, runs, run-show, try, explore and import-chrome, in
// help order; `explore` needs a subcommand and shows its help when empty.
void augment_journey_command(CommandDef& command);
// A JourneyCommand record.
Result<std::any> read_journey_command(const Matches& matches);
// Everything goes to standard output; 3 when a run, try or exploration
// step did not pass.
Result<int> run_journey_command(const CommandContext& ctx, const std::any& args);

// True when `items` is present and every element's `result` is the text
// "passed"; an empty array passes, an absent one does not.
bool all_results_passed(const Json* items);

// Whether `journey runs` without --all shows a run: its `result` is not the
// text "passed".
bool retain_not_passed(const Json& run);

// 0 when a try or exploration reply's `result` is exactly the text
// "passed", else 3.
int journey_exit_code(const Json& reply);

}  // namespace wick
