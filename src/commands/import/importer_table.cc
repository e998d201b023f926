/*
 * Adapts importers with differing signatures to one pair of function pointers, so that callers can
 * drive any subcommand through its row in a constant table. A row's options hook declares
 * arguments on the subcommand. After parsing, its read hook takes the shared values from
 * `request.options`, looks up its own in `request.args` by the id they were declared with, and
 * returns the layers or an error. An id changed in one hook must therefore change in the other.
 * The table is immutable; `directory_reads` may be null in a row, so test it before calling.
 */
#include "commands/import/importer_table.h"

#include <array>
#include <map>
#include <string>

#include "commands/import/import_options.h"
#include "core/unicode.h"
#include "grammar/command_def.h"
#include "grammar/matches.h"
#include "importers/beats/beats_import.h"
#include "importers/hiera/hiera_import.h"
#include "importers/logstash/pipeline_import.h"
#include "importers/telegraf/telegraf_import.h"
#include "importers/vector/vector_import.h"

namespace wick {
namespace {

// Shared by the rows whose input may be a file or a directory and needs no wording of its own;
// constexpr because the constexpr table copies it.
constexpr ImportInputArg kPathInput{"path", "PATH", "A config file or a config directory"};

void telegraf_options(CommandDef& command) {
  command.arg(ArgDef::option("local").with_value_name("LOCAL").path().with_help(
      "Side-by-side mode: the config directory that stays on the hosts; its input plugins that the import also "
      "defines are reported"));
  // Added after --local, so that help lists the importer's own option first; `logstash_options`
  // does the reverse.
  add_shared_import_options(command);
}

// With --local, the input plugins that the directory staying on the hosts
// defines too are noted on the imported layers.
Result<std::vector<ImportedLayer>> read_telegraf(const ImportRequest& request) {
  WICK_ASSIGN(std::vector<ImportedLayer> layers, read_telegraf_config_dir(request.input, request.options));
  if (auto local_dir = request.args.get_one("local")) {
    // Joining with `/` keeps an absolute --local as given and takes a relative one below the
    // starting directory. These layers serve only the comparison and are not returned.
    WICK_ASSIGN(std::vector<ImportedLayer> local,
                read_telegraf_config_dir(request.start_dir / *local_dir, request.options));
    report_side_by_side_inputs(layers, local);
  }
  return layers;
}

Result<std::vector<ImportedLayer>> read_vector(const ImportRequest& request) {
  return import_vector(request.input, request.options);
}

void logstash_options(CommandDef& command) {
  add_shared_import_options(command);
  command.arg(ArgDef::flag("escapes").with_help("The config is read with config.support_escapes: true"));
}

Result<std::vector<ImportedLayer>> read_logstash(const ImportRequest& request) {
  return import_logstash(request.input, request.options, request.args.get_flag("escapes"));
}

// The hierarchy's levels give the layers their selectors and precedence:
// of the shared options, Hiera takes --owner alone.
void hiera_options(CommandDef& command) {
  command.arg(import_owner_option());
  // Declared here for its own default, yet `read_hiera` takes the value from
  // `request.options.prefix`, not from `request.args`.
  command.arg(ArgDef::option("prefix")
                  .with_value_name("PREFIX")
                  .with_default("layers/hiera")
                  .with_help("Directory of the layers in the working copy, one subdirectory per level"));
  // The id is "facts" while the user types --fact: lookups need the id, messages the flag.
  command.arg(ArgDef::option("facts")
                  .with_long("fact")
                  .with_value_name("VAR=LABEL")
                  .repeated()
                  .with_help("The label a fact or variable of the hierarchy's paths corresponds to, e.g. "
                             "::datacenter=dc (repeatable)"));
}

// VAR=LABEL values split at the first "=", both sides trimmed; a later VAR
// replaces an earlier one.
Result<std::map<std::string, std::string>> parse_fact_values(const std::vector<std::string>& values) {
  std::map<std::string, std::string> facts;
  for (const std::string& value : values) {
    std::size_t eq = value.find('=');
    if (eq == std::string::npos) return Error("--fact " + value + ": expected VAR=LABEL");
    // Only the first "=" separates, so "a = b=c" maps "a" to "b=c". An empty side is accepted:
    // "x=" maps "x" to an empty label.
    facts[std::string(trim(std::string_view(value).substr(0, eq)))] =
        std::string(trim(std::string_view(value).substr(eq + 1)));
  }
  return facts;
}

// The hierarchy-wide notes go with the first layer's warnings.
Result<std::vector<ImportedLayer>> read_hiera(const ImportRequest& request) {
  WICK_ASSIGN(auto facts, parse_fact_values(request.args.get_many("facts")));
  // Only the owner and prefix are carried over from the shared options. `facts` is moved, so it
  // must not be read after this.
  const HieraImportOptions options{request.options.owner, request.options.prefix, std::move(facts)};
  WICK_ASSIGN(HieraImport imported, import_hiera(request.input, options));
  // `front()` requires at least one layer in the result.
  auto& first = imported.layers.front().warnings;
  first.insert(first.end(), imported.warnings.begin(), imported.warnings.end());
  // A member of a local is not moved implicitly on return; without `std::move` the layers would be
  // copied.
  return std::move(imported.layers);
}

// The kind is a template parameter because a row holds a plain function pointer with no room for
// an extra argument. Each instantiation wraps its single layer in a vector, even when the input is
// a directory of several instances.
template <BeatKind kind>
Result<std::vector<ImportedLayer>> read_beats(const ImportRequest& request) {
  WICK_ASSIGN(ImportedLayer layer, import_beats(kind, request.input, request.options));
  std::vector<ImportedLayer> layers;
  layers.push_back(std::move(layer));
  return layers;
}

// One row per importer, in grammar (and help) order: its subcommand and
// description, its input argument, its two hooks, and where an import of a
// directory looks for its files.
// clang-format off
constexpr std::array kImporters = {
    ImporterRow{"telegraf", "Turn a Telegraf config directory into layers",
                {"dir", "DIR", "telegraf.conf or a directory of *.conf files"},
                telegraf_options, read_telegraf, telegraf_directory_reads},
    ImporterRow{"vector", "Turn a Vector config file or config directory into layers",
                kPathInput,
                add_shared_import_options, read_vector, vector_directory_reads},
    ImporterRow{"logstash", "Turn a Logstash pipeline config file or directory into layers",
                {"path", "PATH", "A pipeline config file, or a directory of them (one pipeline)"},
                logstash_options, read_logstash, pipeline_directory_reads},
    ImporterRow{"hiera", "Turn a Hiera 5 hierarchy's telegraf::* data into Telegraf layers, a precedence band per level",
                {"dir", "DIR", "The directory with hiera.yaml (a Puppet environment or module)"},
                hiera_options, read_hiera, nullptr},
    ImporterRow{"filebeat", "Turn filebeat.yml, or a directory of Filebeat instances of one host, into an Elastic "
                            "Agent layer with routes",
                kPathInput,
                add_shared_import_options, read_beats<BeatKind::Filebeat>, beats_directory_reads},
    ImporterRow{"winlogbeat", "Turn winlogbeat.yml, or a directory of Winlogbeat instances of one host, into an "
                              "Elastic Agent layer with routes",
                kPathInput,
                add_shared_import_options, read_beats<BeatKind::Winlogbeat>, beats_directory_reads},
};
// clang-format on

}  // namespace

// The span views an array of static storage duration, so it and pointers to its rows stay valid
// for the whole run.
std::span<const ImporterRow> importers() { return kImporters; }

const ImporterRow* find_importer(std::string_view name) {
  for (const ImporterRow& row : kImporters) {
    // Names match exactly, case included. `row` is a reference, so the address returned is that of
    // the table's element, the same one `importers()` exposes.
    if (row.name == name) return &row;
  }
  return nullptr;
}

}  // namespace wick
