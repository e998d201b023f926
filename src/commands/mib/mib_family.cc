#include "commands/mib/mib_family.h"

#include <deque>
#include <filesystem>
#include <optional>
#include <variant>

#include "commands/framework/command_context.h"
#include "commands/mib/mib_render.h"
#include "core/file_text_set.h"
#include "core/unicode.h"
#include "grammar/command_def.h"
#include "grammar/matches.h"
#include "grammar/usage_error.h"
#include "mib/mib_object.h"
#include "mib/mib_reader.h"
#include "mib/mib_select.h"
#include "mib/telegraf_snmp.h"

namespace wick {
namespace {

// "{path}: {io error}"
Error mib_file_read_error(const std::string& path, const Error& io_error) {
  return Error(path + ": " + io_error.to_string());
}

Error usage_error_from_unknown_objects(const UnknownMibObjects& unknown) { return usage_error(unknown.text()); }

// The module files as read (see FileTextSet). A text that is not UTF-8 is
// held repaired.
struct MibInputs {
  FileTextSet files;
  // A deque: the views stay valid as it grows.
  std::deque<std::string> repaired;
  std::vector<MibSourceView> sources;
};

Result<MibInputs> read_sources(const CommandContext& ctx, const std::vector<std::string>& files) {
  std::vector<std::filesystem::path> paths;
  paths.reserve(files.size());
  for (const std::string& file : files) paths.push_back(ctx.cwd / std::filesystem::path(file));
  auto read = FileTextSet::read(paths, kMibFileLimit);
  if (auto* failure = std::get_if<FileTextSet::Failure>(&read)) {
    return mib_file_read_error(paths[failure->index].string(), failure->error);
  }
  MibInputs inputs;
  inputs.files = std::move(std::get<FileTextSet>(read));
  inputs.sources.reserve(files.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    std::string_view text = inputs.files.text(i);
    // Module texts are valid UTF-8 almost always: no copy then.
    if (!is_valid_utf8(text)) text = inputs.repaired.emplace_back(lossy_utf8(text));
    inputs.sources.push_back({files[i], text});
  }
  return inputs;
}

// What the command prints: the objects selected and, with --telegraf, the
// options that poll them.
struct MibOutput {
  MibSelection selection;
  std::optional<std::string> telegraf_text;
};

// The output of the parsed modules, or the usage error that leaves nothing
// to print.
Result<MibOutput> choose_output(const MibParseResult& result, const MibArgs& args) {
  MibOutput output{select_mib_objects(result, args.objects), std::nullopt};
  if (!output.selection.unknown.empty()) return usage_error_from_unknown_objects({output.selection.unknown});
  if (args.telegraf) {
    if (args.objects.empty()) return usage_error("--telegraf needs --object NAME");
    auto written = write_telegraf_snmp(result, args.objects, args.instance);
    if (auto* unknown = std::get_if<UnknownMibObjects>(&written)) return usage_error_from_unknown_objects(*unknown);
    output.telegraf_text = std::move(std::get<std::string>(written));
  }
  return output;
}

}  // namespace

Status run_mib(const CommandContext& ctx, const MibArgs& args, const MibStepHook& hook) {
  WICK_ASSIGN(const MibInputs inputs, read_sources(ctx, args.files));
  if (hook) hook("read");
  // The objects view the inputs' texts, which stay until the output is
  // written. The table shows no descriptions.
  const MibParseResult result =
      parse_mib_modules(inputs.sources, ctx.json ? MibDescriptions::kKept : MibDescriptions::kDropped);
  Result<MibOutput> output = choose_output(result, args);
  if (hook) hook("output");
  // What the texts gave, an unknown name too, holds only for files that
  // still hold them: a file cut or saved again since it was read ends the
  // command before anything is printed.
  if (const auto changed = inputs.files.changed()) {
    return mib_file_read_error(inputs.files.path(*changed).string(), Error("the file changed while it was read"));
  }
  if (!output) return std::move(output).error();
  return render_mib(ctx, result, output->selection, output->telegraf_text);
}

void augment_mib_command(CommandDef& command) {
  command.with_effect(CommandEffect::LocalRead);
  command
      .arg(ArgDef::option("objects").with_long("object").with_value_name("NAME").repeated().with_help(
          "Only these objects and those below them; with --telegraf, the objects to poll"))
      .arg(ArgDef::flag("telegraf").with_help("Print inputs.snmp options with numeric OIDs for the objects"))
      .arg(ArgDef::option("instance")
               .with_value_name("KEY")
               .with_default("inputs.snmp")
               .with_help("Instance key of the printed options"))
      .arg(ArgDef::positional("files").with_value_name("FILE").repeated().path().with_help(
          "MIB files; names resolve across them and the SNMPv2-SMI roots"));
}

Result<std::any> read_mib_command(const Matches& matches) {
  MibArgs args;
  args.objects = matches.get_many("objects");
  args.telegraf = matches.get_flag("telegraf");
  args.instance = matches.get_one("instance").value_or("inputs.snmp");
  args.files = matches.get_many("files");
  return std::any(std::move(args));
}

Result<int> run_mib_command(const CommandContext& ctx, const std::any& args) {
  WICK_TRY(run_mib(ctx, std::any_cast<const MibArgs&>(args), {}));
  return 0;
}

}  // namespace wick
