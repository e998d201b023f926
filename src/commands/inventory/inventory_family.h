// The `inventory` command family: pushes of an inventory connection's
// records from a file, and the records with whether their hosts report.
#pragma once

#include <any>
#include <span>
#include <string>
#include <variant>

#include "core/error.h"
#include "core/json_fwd.h"
#include "output/table.h"

namespace wick {

struct CommandDef;
class Matches;
struct CommandContext;

struct InventoryPush {
  std::string connection;
  std::string file;
  bool dry_run = false;
};
struct InventoryRecords {
  std::string connection;
  bool missing = false;
};
using InventoryCommand = std::variant<InventoryPush, InventoryRecords>;

void augment_inventory_command(CommandDef& command);
// An InventoryCommand record.
Result<std::any> read_inventory_command(const Matches& matches);
Result<int> run_inventory_command(const CommandContext& ctx, const std::any& command);

// `inventory records`: the columns of its table.
std::span<const Column> inventory_record_columns();

}  // namespace wick
