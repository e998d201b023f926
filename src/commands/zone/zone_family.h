// `zone`: network zones, address ranges that carry labels.
#pragma once

#include <any>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "core/error.h"
#include "core/json_fwd.h"
#include "output/table.h"

namespace wick {

struct CommandDef;
class Matches;
struct CommandContext;

struct ZoneList {};
struct ZoneCreate {
  std::string cidr;
  // KEY=VALUE texts in command-line order; a later key wins.
  std::vector<std::string> labels;
};
struct ZoneDelete {
  // Matched against the zones' CIDRs as the server writes them.
  std::string id;
};
using ZoneCommand = std::variant<ZoneList, ZoneCreate, ZoneDelete>;

void augment_zone_command(CommandDef& command);
// A ZoneCommand record.
Result<std::any> read_zone_command(const Matches& matches);
Result<int> run_zone_command(const CommandContext& ctx, const std::any& args);

// `zone list`: ID CIDR LABELS, the columns of its table.
std::span<const Column> zone_columns();

}  // namespace wick
