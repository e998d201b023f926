// The options most importers share (--owner, --selector, --precedence,
// --prefix): their grammar, and the import options read from a parse.
#pragma once

#include "core/error.h"
#include "importers/import_types.h"
#include "workcopy/import_record.h"

namespace wick {

struct ArgDef;
struct CommandDef;
class Matches;

// --owner, with its default "admins".
ArgDef import_owner_option();

// Adds --owner, --selector, --precedence and --prefix, in this order: the
// options hook of an importer that takes no options of its own.
void add_shared_import_options(CommandDef& command);

// The options of a subcommand's parse, once the selector parses and the
// prefix names a directory of layers; the prefix in its normal form. An
// option the subcommand does not take keeps its default.
Result<ImportOptions> import_options_of(const Matches& args);

// The options of `options` that say which hosts the layers are for.
ImportHosts import_hosts_of(const ImportOptions& options);

}  // namespace wick
