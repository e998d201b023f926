/*
 * Renders the usage line and the help text of a command from its definition. A view joins the
 * definition with the full command path and the global arguments declared above it, and child()
 * extends both by one level. help_rows turns the view's arguments into rows, which help_text sorts
 * into aligned sections. Views and rows point into the command tree, so it must outlive them and
 * stay unchanged meanwhile.
 */
#include "grammar/help_text.h"

#include <algorithm>

#include "core/unicode.h"

namespace wick {

CommandView CommandView::child(const CommandDef& sub) const {
  CommandView v{&sub, bin_name + " " + sub.name, inherited, false};
  for (const ArgDef& a : cmd->args) {
    // Only global arguments pass down, after those this command itself inherited, so a grandchild
    // sees the globals of both levels.
    if (a.global) v.inherited.push_back(&a);
  }
  return v;
}

std::vector<const ArgDef*> CommandView::all_args() const {
  std::vector<const ArgDef*> out;
  for (const ArgDef& a : cmd->args) out.push_back(&a);
  out.insert(out.end(), inherited.begin(), inherited.end());
  return out;
}

// A command that requires a subcommand counts even while its list is empty.
bool CommandView::has_subcommands() const { return !cmd->subcommands.empty() || cmd->subcommand_required; }

namespace {

bool multiple_values(const ArgDef& a) { return a.action == ArgAction::kAppend; }

std::string positional_display(const ArgDef& a, bool required) {
  std::string out = required ? "<" + a.value_name + ">" : "[" + a.value_name + "]";
  if (multiple_values(a)) out += "...";
  return out;
}

// "-o, --output <OUTPUT>" or "--no-wait", as the help names options.
std::string option_term(const ArgDef& a) {
  std::string out = a.short_name ? std::string("-") + *a.short_name : "";
  // Without a short name there is nothing to separate, so the comma is left out.
  if (a.long_name) out += (out.empty() ? "--" : ", --") + *a.long_name;
  if (a.takes_value()) out += " <" + a.value_name + ">";
  if (a.values_to_next_option) out += "...";
  return out;
}

// An option's term in its column: one without a short name stands where
// the long names of the others do.
std::string option_column(const HelpRow& row) {
  // A row without an argument is one of the built-in ones, whose term already starts with a short
  // name. The four spaces below match the width of "-o, ".
  const bool has_short = row.arg == nullptr || row.arg->short_name.has_value();
  return has_short ? row.term : "    " + row.term;
}

struct SectionRow {
  std::string left;
  std::string right;
};

std::string section(std::string_view heading, const std::vector<SectionRow>& rows) {
  // Widths are counted in characters, not bytes, so that non-ASCII names still line up.
  std::size_t width = 0;
  for (const SectionRow& r : rows) width = std::max(width, char_count(r.left));
  std::string out = std::string(heading) + ":\n";
  for (const SectionRow& r : rows) {
    std::string line = "  " + r.left;
    // Pads to the widest entry plus two: beside "-o, --output <OUTPUT>" (21), "-h, --help" (10)
    // gets 13 spaces. A row without text gets none, which avoids trailing blanks.
    if (!r.right.empty()) {
      line += std::string(width - char_count(r.left) + 2, ' ') + r.right;
    }
    out += line + "\n";
  }
  return out;
}

// A value from the environment as shown: in the quoted form when it is not
// UTF-8, so that the help text stays UTF-8.
std::string env_value_text(const std::string& value) { return is_valid_utf8(value) ? value : quoted(value); }

// The help text of an argument with its environment variable (and its value
// in `env`), default and possible values after it.
std::string arg_help(const ArgDef& a, const EnvLookup& env) {
  std::vector<std::string> parts;
  if (!a.help.empty()) parts.push_back(a.help);
  if (a.env) {
    // A hidden variable shows its name only and is not looked up. One that is unset shows as
    // "[env: NAME=]".
    parts.push_back(a.hide_env_value
                        ? "[env: " + *a.env + "]"
                        : "[env: " + *a.env + "=" + env_value_text(env(a.env->c_str()).value_or("")) + "]");
  }
  // A flag takes no value, so a default set on it is not shown.
  if (a.default_value && a.takes_value()) parts.push_back("[default: " + *a.default_value + "]");
  if (!a.possible_values.empty()) {
    std::string list;
    for (const std::string& v : a.possible_values) list += (list.empty() ? "" : ", ") + v;
    parts.push_back("[possible values: " + list + "]");
  }
  std::string out;
  for (const std::string& p : parts) out += (out.empty() ? "" : " ") + p;
  return out;
}

}  // namespace

std::string arg_display(const ArgDef& a) {
  if (a.is_positional()) return positional_display(a, true);
  // An argument that is not positional has at least one of the two names, so the short one is
  // present when the long one is missing.
  std::string out = a.long_name ? "--" + *a.long_name : std::string("-") + *a.short_name;
  if (a.takes_value()) out += " <" + a.value_name + ">";
  if (a.values_to_next_option) out += "...";
  return out;
}

std::string usage_line(const CommandView& view) {
  std::string out = view.bin_name;
  std::vector<const ArgDef*> args = view.all_args();
  // Required options are spelled out one by one below, so "[OPTIONS]" stands only for the optional
  // ones. The built-in help option does not count here.
  bool optional_options =
      std::any_of(args.begin(), args.end(), [](const ArgDef* a) { return !a->is_positional() && !a->required; });
  if (optional_options) out += " [OPTIONS]";
  for (const ArgDef* a : args) {
    if (!a->is_positional() && a->required) out += " " + arg_display(*a);
  }
  // A separate pass puts positionals after the required options, whatever order they were declared
  // in.
  for (const ArgDef* a : args) {
    if (a->is_positional()) out += " " + positional_display(*a, a->required);
  }
  if (view.has_subcommands()) out += view.cmd->subcommand_required ? " <COMMAND>" : " [COMMAND]";
  return out;
}

std::vector<HelpRow> help_rows(const CommandView& view, const EnvLookup& env) {
  std::vector<HelpRow> rows;
  const std::vector<const ArgDef*> args = view.all_args();
  for (const ArgDef* a : args) {
    if (a->is_positional()) rows.push_back({positional_display(*a, a->required), arg_help(*a, env), a});
  }
  for (const ArgDef* a : args) {
    if (!a->is_positional()) rows.push_back({option_term(*a), arg_help(*a, env), a});
  }
  // Not part of the command's definition, so these rows are added by hand.
  rows.push_back({"-h, --help", "Print help"});
  if (view.is_root) rows.push_back({"-V, --version", "Print version"});
  return rows;
}

std::string help_text(const CommandView& view, const EnvLookup& env) {
  const CommandDef& cmd = *view.cmd;
  std::string out;
  if (!cmd.about.empty()) out += cmd.about + "\n\n";
  out += "Usage: " + usage_line(view) + "\n";

  if (view.has_subcommands()) {
    std::vector<SectionRow> rows;
    for (const CommandDef& sub : cmd.subcommands) rows.push_back({sub.name, sub.about});
    // Listed last although it is no entry of `subcommands`.
    rows.push_back({"help", std::string(kHelpCommandAbout)});
    out += "\n" + section("Commands", rows);
  }

  std::vector<SectionRow> positionals;
  std::vector<SectionRow> options;
  for (const HelpRow& row : help_rows(view, env)) {
    // The built-in rows have no argument to ask, so the null check must come first; they go to the
    // options.
    if (row.arg != nullptr && row.arg->is_positional()) {
      positionals.push_back({row.term, row.text});
    } else {
      options.push_back({option_column(row), row.text});
    }
  }
  if (!positionals.empty()) out += "\n" + section("Arguments", positionals);
  // Needs no check for emptiness, since help_rows adds the help option to every command.
  out += "\n" + section("Options", options);
  return out;
}

}  // namespace wick
