#include "commands/import/import_family.h"

#include "commands/chosen_subcommand.h"
#include "commands/import/import_args.h"
#include "commands/import/import_arms.h"
#include "grammar/command_def.h"
#include "grammar/matches.h"
#include "grammar/reader_errors.h"

namespace wick {

namespace {

constexpr const char* kPathHelp = "A config file or a config directory";

CommandDef& shared_options(CommandDef& command) {
  return command
      .arg(ArgDef::option("owner").with_value_name("OWNER").with_default("admins").with_help("Owner team of the layers"))
      .arg(ArgDef::option("selector")
               .with_value_name("SELECTOR")
               .with_help("Selector of the layers, short form (default: every host)"))
      .arg(ArgDef::option("precedence")
               .with_value_name("PRECEDENCE")
               .integer(IntegerRange::i64())
               .allow_leading_hyphen()
               .with_default("400"))
      .arg(ArgDef::option("prefix")
               .with_value_name("PREFIX")
               .with_default("layers/imported")
               .with_help("Directory of the layers in the working copy"));
}

CommandDef path_command(std::string name, std::string about, std::string path_help) {
  CommandDef command(std::move(name), std::move(about));
  command.arg(ArgDef::positional("path").with_value_name("PATH").path().with_help(std::move(path_help)));
  shared_options(command);
  return command;
}

SharedImportArgs read_shared(const Matches& m) {
  SharedImportArgs shared;
  shared.owner = m.get_one("owner").value_or("admins");
  shared.selector = m.get_one("selector");
  shared.precedence = m.get_i64("precedence").value_or(400);
  shared.prefix = m.get_one("prefix").value_or("layers/imported");
  return shared;
}

}  // namespace

void augment_import_command(CommandDef& command) {
  command.require_subcommand();
  CommandDef telegraf("telegraf", "Turn a Telegraf config directory into layers");
  telegraf.with_effect(CommandEffect::LocalStage);
  telegraf.arg(ArgDef::positional("dir").with_value_name("DIR").path().with_help(
      "telegraf.conf or a directory of *.conf files"));
  telegraf.arg(ArgDef::option("local").with_value_name("LOCAL").path().with_help(
      "Side-by-side mode: the config directory that stays on the hosts; its input plugins that the import also "
      "defines are reported"));
  shared_options(telegraf);
  command.subcommand(std::move(telegraf));
  command.subcommand(path_command("vector", "Turn a Vector config file or config directory into layers", kPathHelp)
                         .with_effect(CommandEffect::LocalStage));
  CommandDef logstash = path_command("logstash", "Turn a Logstash pipeline config file or directory into layers",
                                     "A pipeline config file, or a directory of them (one pipeline)");
  logstash.with_effect(CommandEffect::LocalStage);
  logstash.arg(ArgDef::flag("escapes").with_help("The config is read with config.support_escapes: true"));
  command.subcommand(std::move(logstash));
  CommandDef hiera("hiera",
                   "Turn a Hiera 5 hierarchy's telegraf::* data into Telegraf layers, a precedence band per level");
  hiera.with_effect(CommandEffect::LocalStage);
  hiera.arg(ArgDef::positional("dir").with_value_name("DIR").path().with_help(
      "The directory with hiera.yaml (a Puppet environment or module)"));
  hiera.arg(ArgDef::option("owner").with_value_name("OWNER").with_default("admins").with_help(
      "Owner team of the layers"));
  hiera.arg(ArgDef::option("prefix")
                .with_value_name("PREFIX")
                .with_default("layers/hiera")
                .with_help("Directory of the layers in the working copy, one subdirectory per level"));
  hiera.arg(ArgDef::option("facts")
                .with_long("fact")
                .with_value_name("VAR=LABEL")
                .repeated()
                .with_help("The label a fact or variable of the hierarchy's paths corresponds to, e.g. "
                           "::datacenter=dc (repeatable)"));
  command.subcommand(std::move(hiera));
  command.subcommand(path_command("filebeat",
                                  "Turn filebeat.yml, or a directory of Filebeat instances of one host, into an "
                                  "Elastic Agent layer with routes",
                                  kPathHelp)
                         .with_effect(CommandEffect::LocalStage));
  command.subcommand(path_command("winlogbeat",
                                  "Turn winlogbeat.yml, or a directory of Winlogbeat instances of one host, into an "
                                  "Elastic Agent layer with routes",
                                  kPathHelp)
                         .with_effect(CommandEffect::LocalStage));
}

Result<std::any> import_command_from_matches(const Matches& matches) {
  WICK_ASSIGN(ChosenSubcommand chosen, chosen_subcommand(matches));
  const Matches& m = *chosen.matches;
  if (chosen.name == "telegraf") {
    ImportTelegrafArgs args;
    WICK_ASSIGN(args.dir, required_value(m, "dir"));
    args.local = m.get_one("local");
    args.shared = read_shared(m);
    return std::any(ImportCommand(std::move(args)));
  }
  if (chosen.name == "hiera") {
    ImportHieraArgs args;
    WICK_ASSIGN(args.dir, required_value(m, "dir"));
    args.owner = m.get_one("owner").value_or("admins");
    args.prefix = m.get_one("prefix").value_or("layers/hiera");
    args.facts = m.get_many("facts");
    return std::any(ImportCommand(std::move(args)));
  }
  ImportVectorArgs path_args;
  WICK_ASSIGN(path_args.path, required_value(m, "path"));
  path_args.shared = read_shared(m);
  if (chosen.name == "vector") return std::any(ImportCommand(std::move(path_args)));
  if (chosen.name == "logstash") {
    ImportLogstashArgs args{std::move(path_args.path), std::move(path_args.shared), m.get_flag("escapes")};
    return std::any(ImportCommand(std::move(args)));
  }
  if (chosen.name == "filebeat") return std::any(ImportCommand(ImportBeatsArgs{BeatKind::Filebeat, std::move(path_args)}));
  if (chosen.name == "winlogbeat") {
    return std::any(ImportCommand(ImportBeatsArgs{BeatKind::Winlogbeat, std::move(path_args)}));
  }
  return unrecognized_subcommand(chosen.name);
}

Result<int> run_import(const CommandContext& ctx, const std::any& args) {
  return std::visit([&](const auto& record) { return run_import_arm(ctx, record); },
                    std::any_cast<const ImportCommand&>(args));
}

}  // namespace wick
