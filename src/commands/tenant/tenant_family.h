// `tenant`: the caller's own tenant, its usage against its limits.
#pragma once

#include <any>
#include <variant>

#include "core/error.h"

namespace wick {

struct CommandDef;
class Matches;
struct CommandContext;

struct TenantShow {};
using TenantCommand = std::variant<TenantShow>;

void augment_tenant_command(CommandDef& command);
// A TenantCommand record.
Result<std::any> read_tenant_command(const Matches& matches);
Result<int> run_tenant_command(const CommandContext& ctx, const std::any& args);

}  // namespace wick
