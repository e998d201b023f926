// A row of the table of importers: one subcommand of `import`, its
// grammar and how it reads its input into layers. The family's grammar,
// reader and run function read these rows, so an importer joins `import`
// with one row (importer_table.cc).
#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

#include "commands/import/shared/import_targets.h"
#include "core/error.h"
#include "importers/import_types.h"

namespace wick {

struct CommandDef;
class Matches;

// What a row's reader is given: the input, the options every importer
// takes and its own options as the parser read them.
struct ImportRequest {
  // The input named on the command line, taken below the starting
  // directory.
  std::filesystem::path input;
  // Checked: the selector parsed, the prefix in its normal form.
  const ImportOptions& options;
  // The subcommand's part of the parse.
  const Matches& args;
  // The directory the command started in, for further paths it names.
  std::filesystem::path start_dir;
};

// The positional argument that names the input.
struct ImportInputArg {
  std::string_view id;
  std::string_view value_name;
  std::string_view help;
};

struct ImporterRow {
  // The subcommand, and the importer the record of imports names its
  // sources by.
  std::string_view name;
  std::string_view about;
  // The subcommand's first argument.
  ImportInputArg input;
  // Adds the subcommand's options after its input, in help order: the
  // shared ones (import_options.h) and its own.
  void (*options)(CommandDef& subcommand);
  // Reads the input into layers, writing nothing. Its refusals are shown
  // on one line, escaped.
  Result<std::vector<ImportedLayer>> (*read)(const ImportRequest& request);
  // Where an import of a directory looks for its input files, the files
  // of the directory that it reads were they there; none for an importer
  // whose input files cannot be imported alone. An input file imported
  // alone earlier and gone since is then the directory's: what was made
  // from it goes as when the directory is always imported whole.
  DirectoryReads directory_reads;
};

}  // namespace wick
