// `platform`: tenants, catalog bundles and audit events of the whole installation.
#pragma once

#include <any>
#include <optional>
#include <string>
#include <variant>

#include "core/error.h"

namespace wick {

struct CommandDef;
class Matches;
struct CommandContext;

// TENANT is a slug or an id throughout.
struct PlatformTenantList {};
struct PlatformTenantShow {
  std::string tenant;
};
struct PlatformTenantUpdate {
  std::string tenant;
  // The JSON patch body.
  std::string file;
};
struct PlatformTenantDelete {
  std::string tenant;
};
struct PlatformCatalogImport {
  // The signed bundle, sent as its bytes.
  std::string file;
};
struct PlatformAudit {
  std::optional<std::string> tenant;
  std::optional<std::string> action;
};
using PlatformCommand = std::variant<PlatformTenantList, PlatformTenantShow, PlatformTenantUpdate, PlatformTenantDelete,
                                     PlatformCatalogImport, PlatformAudit>;

void augment_platform_command(CommandDef& command);
// A PlatformCommand record.
Result<std::any> read_platform_command(const Matches& matches);
Result<int> run_platform_command(const CommandContext& ctx, const std::any& args);

}  // namespace wick
