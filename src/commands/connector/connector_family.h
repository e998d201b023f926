// The `connector` command family: Kubernetes connectors and the Workloads
// they run. Its record, hooks and the lookup of a connector by name.
#pragma once

#include <any>
#include <string>
#include <string_view>
#include <variant>

#include "core/error.h"

namespace wick {

struct CommandDef;
class Matches;
struct CommandContext;

struct ConnectorList {};
struct ConnectorShow {
  std::string connector;
};
struct ConnectorForget {
  std::string connector;
};
struct ConnectorWorkloads {};
using ConnectorCommand = std::variant<ConnectorList, ConnectorShow, ConnectorForget, ConnectorWorkloads>;

void augment_connector_command(CommandDef& command);
// A ConnectorCommand record.
Result<std::any> read_connector_command(const Matches& matches);
Result<int> run_connector_command(const CommandContext& ctx, const std::any& command);

// The id of a connector named "<cluster>/<namespace>" (looked up, exactly,
// in the first page of the connector list) or by its id (any text without
// '/', taken as it is with no request). A name not found is the usage
// error "no connector {}".
Result<std::string> resolve_connector(const CommandContext& ctx, std::string_view reference);

}  // namespace wick
