/*
 * Declares, reads and starts the two commands that run a catalog module locally. For each, one
 * function adds the arguments, one turns the matches into an argument record held in a std::any,
 * and one takes the record out again and starts the command. The argument ids are plain strings
 * shared by the first two functions, and the record type is shared by the last two, so a change to
 * either must be made on both sides.
 */
#include "commands/plugin/plugin_family.h"

#include "commands/chosen_subcommand.h"
#include "commands/plugin/telegraf_parse.h"
#include "commands/plugin/vector_vrl.h"
#include "grammar/command_def.h"
#include "grammar/matches.h"

namespace wick {

void augment_telegraf_parse_command(CommandDef& command) {
  command.with_effect(CommandEffect::LocalRead);
  command
      .arg(ArgDef::option("version").with_help(
          "Telegraf version (default: the most common among the tenant's Telegraf agents)"))
      .arg(ArgDef::option("parser").make_required().with_help("Parser (data_format), e.g. json_v2"))
      .arg(ArgDef::option("config").path().make_required().with_help("Parser config (TOML)"))
      .arg(ArgDef::option("metric_name"))
      .arg(ArgDef::option("time").with_help("Time for metrics without a timestamp (RFC 3339)"))
      .arg(ArgDef::positional("samples").repeated().path());
}

Result<std::any> read_telegraf_parse_command(const Matches& m) {
  TelegrafParseArgs args;
  // Stays unset when not given, which leaves the default version to be found when the command
  // runs.
  args.version = m.get_one("version");
  WICK_ASSIGN(args.parser, required_value(m, "parser"));
  WICK_ASSIGN(args.config, required_value(m, "config"));
  args.metric_name = m.get_one("metric_name");
  args.time = m.get_one("time");
  args.samples = m.get_many("samples");
  return std::any(std::move(args));
}

Result<int> run_telegraf_parse_family(const CommandContext& ctx, const std::any& args) {
  // The std::any must hold exactly this type, or any_cast throws std::bad_any_cast; casting to a
  // reference avoids copying the record.
  return run_telegraf_parse_command(ctx, std::any_cast<const TelegrafParseArgs&>(args));
}

void augment_vector_vrl_command(CommandDef& command) {
  command.with_effect(CommandEffect::LocalRead);
  // The table option has the id "tables", which the reader looks up, while the user types --table.
  command
      .arg(ArgDef::option("version").with_help(
          "Vector version (default: the most common among the tenant's Vector agents)"))
      .arg(ArgDef::option("program").path().make_required().with_help(
          "The VRL program (the `source` of a remap transform)"))
      .arg(ArgDef::option("time").with_help("What now() returns (RFC 3339; default: the current time)"))
      .arg(ArgDef::option("timezone").with_help("Timezone for functions taking one (IANA name; default UTC)"))
      .arg(ArgDef::option("tables")
               .with_long("table")
               .with_value_name("NAME=FILE")
               .repeated()
               .with_help("An enrichment table NAME=FILE: a JSON array of row objects, or CSV with a header line "
                          "(repeatable)"))
      .arg(ArgDef::positional("events").repeated().path().with_help(
          "Event files: a JSON array, one JSON value, or JSON lines"));
}

Result<std::any> read_vector_vrl_command(const Matches& m) {
  VectorVrlArgs args;
  args.version = m.get_one("version");
  WICK_ASSIGN(args.program, required_value(m, "program"));
  args.time = m.get_one("time");
  args.timezone = m.get_one("timezone");
  // Kept as NAME=FILE text; a value without "=" is reported when the command runs.
  args.tables = m.get_many("tables");
  args.events = m.get_many("events");
  return std::any(std::move(args));
}

Result<int> run_vector_vrl_family(const CommandContext& ctx, const std::any& args) {
  return run_vector_vrl_command(ctx, std::any_cast<const VectorVrlArgs&>(args));
}

}  // namespace wick
