/*
 * Turns the command grammar into registry entries and writes those out as JSON or as table rows.
 * The walk yields a path and a view for each runnable command, the builder makes an entry of each
 * pair, and the collectors filter or serialise the result. Views point into a CommandDef, which
 * has to stay alive during the walk, while entries own their strings and outlive it. No result is
 * kept between calls: each collection starts again from cli_command().
 */
#include "cli/registry.h"

#include "cli/cli_grammar.h"
#include "core/client_version.h"
#include "core/json.h"

namespace wick {
namespace {

CommandView root_view(const CommandDef& root) { return CommandView{&root, root.name, {}, true}; }

// The first word of the path decides whether a command is the program's own: "context use" is
// looked up as "context". For "login", find returns npos and substr takes the whole path.
bool offered_to_assistant(const std::string& path, CommandEffect effect) {
  if (effect == CommandEffect::RemoteWrite) return false;
  return !is_own_command(std::string_view(path).substr(0, path.find(' ')));
}

Json arg_json(const ArgEntry& a) {
  Json out = {{"name", a.name},         {"positional", a.positional},
              {"required", a.required}, {"takes_value", a.takes_value},
              {"multiple", a.multiple}, {"help", a.help}};
  // An absent name, value list or default leaves its key out of the object instead of writing
  // null, so readers must test for the key.
  if (a.long_name) out["long"] = *a.long_name;
  if (a.short_name) out["short"] = std::string(1, *a.short_name);
  if (!a.values.empty()) out["values"] = a.values;
  if (a.default_value) out["default"] = *a.default_value;
  return out;
}

Json entry_json(const CommandEntry& e) {
  Json args = Json::array();
  for (const ArgEntry& a : e.args) args.push_back(arg_json(a));
  return {{"name", e.name},   {"effect", std::string(effect_name(e.effect))},
          {"about", e.about}, {"usage", e.usage},
          {"args", args},     {"assistant", e.assistant}};
}

std::vector<CommandEntry> entries_of(const CommandDef& root) {
  std::vector<CommandEntry> out;
  for (const auto& [path, view] : walk_command_tree("", root_view(root))) {
    out.push_back(build_command_entry(path, view));
  }
  return out;
}

}  // namespace

std::vector<std::pair<std::string, CommandView>> walk_command_tree(const std::string& prefix, const CommandView& view) {
  std::vector<std::pair<std::string, CommandView>> out;
  for (const CommandDef& sub : view.cmd->subcommands) {
    // Leaves out "help" at whatever depth it stands, together with anything below it.
    if (sub.name == "help") continue;
    std::string path = prefix.empty() ? sub.name : prefix + " " + sub.name;
    CommandView child = view.child(sub);
    // Added before the recursion, which puts a parent ahead of its children. A command that
    // requires a subcommand gets no entry but is still descended into.
    if (!sub.subcommand_required) out.emplace_back(path, child);
    auto below = walk_command_tree(path, child);
    out.insert(out.end(), std::make_move_iterator(below.begin()), std::make_move_iterator(below.end()));
  }
  return out;
}

ArgEntry build_arg_entry(const ArgDef& a) {
  ArgEntry e;
  e.name = a.id;
  e.long_name = a.long_name;
  e.short_name = a.short_name;
  e.positional = a.is_positional();
  e.required = a.required;
  e.takes_value = a.takes_value();
  e.multiple = a.action == ArgAction::kAppend;
  e.values = a.possible_values;
  // A set-true flag reports "false" whatever default its definition holds, so `--no-wait` shows
  // "false" although it takes no value.
  e.default_value = a.action == ArgAction::kSetTrue ? std::optional<std::string>("false") : a.default_value;
  e.help = a.help;
  return e;
}

CommandEntry build_command_entry(const std::string& path, const CommandView& view) {
  CommandEntry e;
  e.name = path;
  // Every runnable command declares its effect, which the tests check; one
  // that did not would count as a write, never offered to the assistant.
  e.effect = view.cmd->effect.value_or(CommandEffect::RemoteWrite);
  e.about = view.cmd->about;
  e.usage = usage_line(view);
  for (const ArgDef& a : view.cmd->args) {
    // Global options are not repeated per command; commands_json lists them once, from the root.
    if (!a.global) e.args.push_back(build_arg_entry(a));
  }
  // Needs e.effect already settled above, since a remote write is refused here.
  e.assistant = offered_to_assistant(path, e.effect);
  return e;
}

std::vector<CommandEntry> collect_command_entries() { return entries_of(cli_command()); }

std::vector<CommandEntry> assistant_command_entries() {
  std::vector<CommandEntry> out;
  for (CommandEntry& e : collect_command_entries()) {
    if (e.assistant) out.push_back(std::move(e));
  }
  return out;
}

Json commands_json(bool assistant) {
  CommandDef root = cli_command();
  Json global_args = Json::array();
  for (const ArgDef& a : root.args) {
    if (a.global) global_args.push_back(arg_json(build_arg_entry(a)));
  }
  Json commands = Json::array();
  for (const CommandEntry& e : entries_of(root)) {
    // Without `assistant` every entry is kept, and its own "assistant" member still tells which
    // ones the shell offers.
    if (!assistant || e.assistant) commands.push_back(entry_json(e));
  }
  return {{"program", assistant ? "gw" : "wickctl"},
          {"version", std::string(kClientVersion)},
          {"global_args", global_args},
          {"commands", commands}};
}

std::vector<TableRow> registry_rows(const std::vector<CommandEntry>& entries) {
  std::vector<TableRow> rows;
  for (const CommandEntry& e : entries) rows.push_back({e.name, std::string(effect_name(e.effect)), e.about});
  return rows;
}

}  // namespace wick
