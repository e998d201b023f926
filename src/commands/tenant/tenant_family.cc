/*
 * Declares, reads and runs `tenant`, whose one subcommand fetches the caller's tenant and prints
 * it. Reading puts a TenantCommand into a std::any, and running visits it to pick the run_one
 * overload, so a new subcommand needs a declaration, a reader branch, a variant member and an
 * overload.
 */
#include "commands/tenant/tenant_family.h"

#include "api/api_client.h"
#include "commands/framework/chosen_subcommand.h"
#include "commands/framework/command_context.h"
#include "commands/tenant/tenant_render.h"
#include "core/json.h"
#include "grammar/command_def.h"
#include "grammar/matches.h"
#include "grammar/reader_errors.h"

namespace wick {
namespace {

Result<int> run_one(const CommandContext& ctx, const TenantShow&) {
  // ObjectRead turns a reply that is not a JSON object into an error before anything is rendered.
  WICK_ASSIGN(Json reply, ApiClient(ctx.client).call(get_request("/api/v1/tenant"), ObjectRead{}));
  WICK_TRY(render_tenant(ctx, reply));
  return 0;
}

}  // namespace

void augment_tenant_command(CommandDef& command) {
  command.subcommand(CommandDef("show", "Limits and usage").with_effect(CommandEffect::RemoteRead));
}

Result<std::any> read_tenant_command(const Matches& matches) {
  WICK_ASSIGN(ChosenSubcommand sub, chosen_subcommand(matches));
  if (sub.name == "show") return std::any(TenantCommand(TenantShow{}));
  return unrecognized_subcommand(sub.name);
}

Result<int> run_tenant_command(const CommandContext& ctx, const std::any& args) {
  return std::visit([&](const auto& c) { return run_one(ctx, c); }, std::any_cast<const TenantCommand&>(args));
}

}  // namespace wick
