// `wickctl mib`: numeric OIDs of SNMP MIB files, or Telegraf SNMP input
// options for chosen objects. Local only: no server, no working copy.
#pragma once

#include <string>
#include <vector>

#include "core/error.h"
#include "mib/mib_object.h"
#include "mib/mib_select.h"
#include "output/command_context.h"
#include "output/table.h"

namespace wick {

struct MibArgs {
  std::vector<std::string> objects;
  bool telegraf = false;
  std::string instance = "inputs.snmp";
  std::vector<std::string> files;
};

Status run_mib_command(const CommandContext& ctx, const MibArgs& args);

// NAME, OID, KIND, SYNTAX, ACCESS, UNITS; empty cells where an object has
// no SYNTAX, access or units.
std::vector<TableRow> mib_object_rows(const std::vector<const MibObject*>& objects);

// "{path}: {io error}"
Error mib_file_read_error(const std::string& path, const Error& io_error);

Error usage_error_from_unknown_objects(const UnknownMibObjects& unknown);

}  // namespace wick
