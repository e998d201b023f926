/*
 * Checks the registry against the real grammar, against small grammars built by hand and against
 * the stored commands.json. The effect tests compare in both directions, so an extra path fails as
 * surely as a lost one. Other tests pin the walk order, the fields of chosen entries, the
 * assistant's selection and the JSON text. An intended change to the grammar therefore usually
 * needs the stored document, and at times the literals here, changed with it.
 */
#include "cli/registry.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "cli/cli_grammar.h"
#include "cli/commands_command.h"
#include "commands/testing/test_context.h"
#include "core/json.h"
#include "core/json_text.h"

namespace wick {
namespace {

std::vector<std::string> names_of(const std::vector<CommandEntry>& entries) {
  std::vector<std::string> out;
  for (const CommandEntry& e : entries) out.push_back(e.name);
  return out;
}

// The pointer leads into `entries`, so the caller must keep that vector alive and unchanged while
// using it. A missing name gives nullptr, which some tests expect.
const CommandEntry* entry(const std::vector<CommandEntry>& entries, std::string_view name) {
  for (const CommandEntry& e : entries) {
    if (e.name == name) return &e;
  }
  return nullptr;
}

// Each command that runs declares exactly one effect with its grammar, and
// a command that must be given a subcommand declares none.
void check_effects(const std::string& path, const CommandDef& cmd) {
  // Recurses over the definitions themselves instead of walk_command_tree, so commands the walk
  // leaves out, such as "help", are held to the rule too. The root's own effect is not checked.
  for (const CommandDef& sub : cmd.subcommands) {
    const std::string sub_path = path.empty() ? sub.name : path + " " + sub.name;
    // Comparing the two booleans catches both mistakes: a runnable command with no effect, and a
    // command needing a subcommand that declares one. Without this, build_command_entry would
    // quietly treat the former as a remote write.
    EXPECT_EQ(sub.effect.has_value(), !sub.subcommand_required) << sub_path;
    check_effects(sub_path, sub);
  }
}

TEST(CommandEffects, EveryRunnablePathDeclaresOneEffect) { check_effects("", cli_command()); }

// Each path once, with the effect the stored `commands --json` document
// gives it: a path added, lost or with another effect is named here.
TEST(CommandEffects, EachPathOnceWithItsEffect) {
  std::ifstream in(std::string(WICK_SOURCE_DIR) + "/src/cli/testdata/commands.json", std::ios::binary);
  ASSERT_TRUE(in);
  std::ostringstream text;
  text << in.rdbuf();
  const std::optional<Json> document = parse_json(text.str());
  ASSERT_TRUE(document);
  std::map<std::string, std::string> stored;
  for (const Json& e : (*document)["commands"]) stored[e["name"].get<std::string>()] = e["effect"];
  std::set<std::string> seen;
  for (const CommandEntry& e : collect_command_entries()) {
    // insert reports false in `second` when the path was already seen, which is how a duplicate
    // shows.
    EXPECT_TRUE(seen.insert(e.name).second) << e.name;
    const auto it = stored.find(e.name);
    if (it == stored.end()) {
      ADD_FAILURE() << e.name << " is not in the stored document";
      // Goes on to the next entry, since `it` is the end iterator and must not be read below; the
      // remaining paths are still checked.
      continue;
    }
    EXPECT_EQ(effect_name(e.effect), it->second) << e.name;
  }
  // The other direction: a stored path that the walk no longer yields.
  for (const auto& [name, effect] : stored) EXPECT_TRUE(seen.contains(name)) << name << " is gone";
  EXPECT_EQ(effect_name(CommandEffect::RemoteStage), "remote-stage");
}

// The whole registry, as `commands --json` prints it, against a stored
// copy: a change to any command's path, effect, usage or arguments shows
// here first.
TEST(Registry, CommandsJsonIsTheStoredDocument) {
  // Read in binary so that the comparison is byte for byte, line endings and the final newline
  // included.
  std::ifstream in(std::string(WICK_SOURCE_DIR) + "/src/cli/testdata/commands.json", std::ios::binary);
  ASSERT_TRUE(in);
  std::ostringstream stored;
  stored << in.rdbuf();
  TestContext t;
  ASSERT_TRUE(run_commands_command(t.ctx, CommandsArgs{.json = true}));
  const std::string& now = t.out.text();
  const std::string want = stored.str();
  if (now == want) return;
  // The first line that differs, rather than both documents whole.
  const auto at =
      static_cast<std::size_t>(std::mismatch(now.begin(), now.end(), want.begin(), want.end()).first - now.begin());
  // Backs up from the difference to the start of its line and returns that line without its
  // newline. If one text is a prefix of the other, `at` is the shorter one's length; that is still
  // a valid place to start, and the shorter text shows what is left of its last line, perhaps
  // nothing.
  auto line_at = [at](const std::string& text) {
    std::size_t from = at;
    while (from > 0 && text[from - 1] != '\n') --from;
    return text.substr(from, text.find('\n', from) - from);
  };
  ADD_FAILURE() << "line " << std::count(now.begin(), now.begin() + static_cast<std::ptrdiff_t>(at), '\n') + 1
                << " differs\n  stored: " << line_at(want) << "\n  now:    " << line_at(now);
}

TEST(Registry, WalkOrderFollowsTheGrammar) {
  auto entries = collect_command_entries();
  std::vector<std::string> names = names_of(entries);
  // Stops the test before the iterator arithmetic below could run past the end of a shorter list.
  ASSERT_GE(names.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 4),
            (std::vector<std::string>{"login", "context list", "context use", "commands"}));
  // Names that must not be entries. "tenant" is absent while "tenant show" is present, because a
  // command that requires a subcommand is walked through but not listed.
  for (const char* absent : {"context", "spec", "changeset", "journey explore", "help", "tenant"}) {
    EXPECT_EQ(entry(entries, absent), nullptr) << absent;
  }
  EXPECT_NE(entry(entries, "tenant show"), nullptr);
}

// Builds a grammar with both kinds of parent. "agents" runs alone and so precedes "agents
// summary"; "agent" and "diagnostics" each require a subcommand, so only the full path "agent
// diagnostics request" appears.
TEST(Registry, WalkListsAParentThatRunsWithoutSubcommandBeforeItsChildren) {
  CommandDef root("wickctl");
  CommandDef agents("agents", "Agent instances");
  agents.subcommand(CommandDef("summary", "Counts"));
  CommandDef agent("agent", "One agent");
  agent.require_subcommand();
  CommandDef diagnostics("diagnostics", "Diagnostics");
  diagnostics.require_subcommand();
  diagnostics.subcommand(CommandDef("request", "Ask"));
  // Each definition is completed before it is moved into its parent, as the local variable is not
  // to be used afterwards.
  agent.subcommand(std::move(diagnostics));
  root.subcommand(std::move(agents));
  root.subcommand(std::move(agent));
  std::vector<std::string> paths;
  for (const auto& [path, view] : walk_command_tree("", CommandView{&root, "wickctl", {}, true})) {
    paths.push_back(path);
  }
  EXPECT_EQ(paths, (std::vector<std::string>{"agents", "agents summary", "agent diagnostics request"}));
}

TEST(Registry, EntriesOfTheBuiltInCommands) {
  auto entries = collect_command_entries();
  const CommandEntry* use = entry(entries, "context use");
  ASSERT_NE(use, nullptr);
  EXPECT_EQ(use->effect, CommandEffect::LocalStage);
  EXPECT_EQ(use->about, "Make a context current");
  // The usage line shows [OPTIONS] although the entry lists only the positional name: global
  // options are left out of `args`.
  EXPECT_EQ(use->usage, "wickctl context use [OPTIONS] <NAME>");
  ASSERT_EQ(use->args.size(), 1u);
  const ArgEntry& name = use->args[0];
  EXPECT_EQ(name.name, "name");
  EXPECT_TRUE(name.positional);
  EXPECT_TRUE(name.required);
  EXPECT_TRUE(name.takes_value);
  // Tests whether the optionals hold a value, not what the value is.
  EXPECT_FALSE(name.long_name || name.short_name || name.default_value);
  EXPECT_TRUE(name.values.empty());

  const CommandEntry* login = entry(entries, "login");
  ASSERT_NE(login, nullptr);
  EXPECT_EQ(login->usage, "wickctl login [OPTIONS] --server <SERVER>");
  std::vector<std::string> ids;
  for (const ArgEntry& a : login->args) ids.push_back(a.name);
  // The global options and the parser's help option are no arguments of
  // the command.
  EXPECT_EQ(ids, (std::vector<std::string>{"server", "name", "ca_cert"}));
  EXPECT_FALSE(login->assistant);

  const CommandEntry* commands = entry(entries, "commands");
  ASSERT_NE(commands, nullptr);
  // A flag's default comes out as the text "false" even though the flag takes no value.
  EXPECT_EQ(commands->args[0].default_value, "false");
  EXPECT_FALSE(commands->args[0].takes_value);
}

TEST(Registry, AssistantEntriesLeaveOutBuiltInsAndRemoteWrites) {
  for (const CommandEntry& e : assistant_command_entries()) {
    EXPECT_NE(e.effect, CommandEffect::RemoteWrite) << e.name;
    for (const char* builtin : {"login", "commands", "context use", "context list"}) EXPECT_NE(e.name, builtin);
  }
  // The loop above would also pass on an empty list, so two commands that must be offered are
  // looked for by name.
  auto names = names_of(assistant_command_entries());
  EXPECT_NE(std::find(names.begin(), names.end(), "restore"), names.end());
  EXPECT_NE(std::find(names.begin(), names.end(), "tenant show"), names.end());
}

TEST(Registry, JsonDocument) {
  Json doc = commands_json(true);
  EXPECT_EQ(doc["program"], "gw");
  // A literal, so a change of kClientVersion has to be made here as well.
  EXPECT_EQ(doc["version"], "1.0.0-rc.6");
  EXPECT_EQ(commands_json(false)["program"], "wickctl");
  // Compares the printed text, in which members stand in alphabetical order, not in the order
  // arg_json writes them. It also shows keys being left out: "no_wait" has no "short" or "values",
  // and "context" has no "default".
  EXPECT_EQ(to_json_pretty(doc["global_args"]), R"([
  {
    "default": "table",
    "help": "Output format: tables for people, or the API response unchanged",
    "long": "output",
    "multiple": false,
    "name": "output",
    "positional": false,
    "required": false,
    "short": "o",
    "takes_value": true,
    "values": [
      "table",
      "json"
    ]
  },
  {
    "default": "false",
    "help": "Print the operation id instead of waiting for long operations",
    "long": "no-wait",
    "multiple": false,
    "name": "no_wait",
    "positional": false,
    "required": false,
    "takes_value": false
  },
  {
    "help": "Context to use instead of the current one",
    "long": "context",
    "multiple": false,
    "name": "context",
    "positional": false,
    "required": false,
    "takes_value": true
  }
])");
  for (const Json& e : doc["commands"]) {
    // The six members entry_json writes; a seventh added there fails here.
    EXPECT_EQ(e.size(), 6u);
    // Usage lines come from the grammar and keep the name "wickctl", even in the assistant's
    // document, whose "program" is "gw".
    EXPECT_TRUE(e["usage"].get<std::string>().starts_with("wickctl ")) << e["name"];
    EXPECT_TRUE(e["assistant"].get<bool>());
  }
}

TEST(Registry, RowsArePathEffectAndPurpose) {
  // An empty purpose stays as an empty cell, so the row keeps its three columns.
  CommandEntry e{"tenant show", CommandEffect::RemoteRead, "", "wickctl tenant show", {}, true};
  EXPECT_EQ(registry_rows({e}), (std::vector<TableRow>{{"tenant show", "remote-read", ""}}));
}

}  // namespace
}  // namespace wick
