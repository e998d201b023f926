// The `catalog` command family: searching the server's plug-in catalog of
// an agent kind and showing one plug-in, in the highest bundle version of
// the kind unless a version is given.
#pragma once

#include <any>
#include <optional>
#include <string>
#include <variant>

#include "core/agent_kind.h"
#include "core/error.h"

namespace wick {

struct CommandDef;
class Matches;
struct CommandContext;

struct CatalogSearch {
  std::string query;
  AgentKind kind = AgentKind::Telegraf;
  std::optional<std::string> version;
};
struct CatalogShow {
  AgentKind kind = AgentKind::Telegraf;
  std::string plugin;  // SECTION.PLUGIN
  std::optional<std::string> version;
};
using CatalogCommand = std::variant<CatalogSearch, CatalogShow>;

void augment_catalog_command(CommandDef& command);
// A CatalogCommand record.
Result<std::any> read_catalog_command(const Matches& matches);
Result<int> run_catalog_command(const CommandContext& ctx, const std::any& command);

}  // namespace wick
