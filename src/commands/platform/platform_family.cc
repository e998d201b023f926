#include "commands/platform/platform_family.h"

#include <optional>
#include <string>

#include "api/api_client.h"
#include "api/path_with_query.h"
#include "commands/arg_files.h"
#include "commands/chosen_subcommand.h"
#include "commands/command_file.h"
#include "commands/long_operation.h"
#include "commands/platform/platform_render.h"
#include "commands/render_admin.h"
#include "commands/resolvers.h"
#include "core/json.h"
#include "grammar/command_def.h"
#include "grammar/matches.h"
#include "grammar/reader_errors.h"
#include "output/cell_text.h"
#include "output/command_context.h"
#include "output/print.h"

namespace wick {
namespace {

constexpr std::string_view kTenants = "/api/v1/platform/tenants";

struct PlatformCommand {
  enum class Kind { TenantList, TenantShow, TenantUpdate, TenantDelete, CatalogImport, Audit };
  Kind kind = Kind::TenantList;
  // TENANT of the tenant subcommands; --tenant of `audit`.
  std::optional<std::string> tenant;
  std::optional<std::string> action;
  std::string file;
};

// Resolved ids come from the server and go into the path unchanged.
std::string tenant_path(const std::string& id) { return std::string(kTenants) + "/" + id; }

// The bundle goes as the file's bytes, unparsed. An import whose awaited
// operation failed is reported as a failure, not confirmed; a reply that
// was not waited for is confirmed as the server gave it.
Result<int> import_bundle(const CommandContext& ctx, const std::string& file) {
  const std::filesystem::path path = command_file_path(ctx, file);
  WICK_ASSIGN(std::string bytes, read_command_file(ctx, file));
  ApiRequest request(HttpMethod::Post, "/api/v1/platform/catalog/bundles");
  request.headers.emplace_back("content-type", "application/octet-stream");
  request.body = std::move(bytes);
  WICK_ASSIGN(const LongOperationReply sent, send_long_operation(ctx, std::move(request)));
  const Json& operation = sent.reply;
  if (!sent.awaited || !is_text(member_or_null(operation, "state"), "failed")) {
    return print_done(ctx, operation, "imported " + path.string());
  }
  if (ctx.json) {
    WICK_TRY(print_json(ctx, operation));
  } else {
    const Json& error = member_or_null(operation, "error");
    print_stderr_line(ctx, "import of " + path.string() + " failed: " +
                               (error.is_string() ? error.get<std::string>() : std::string("failed")));
  }
  return 3;
}

Result<int> platform_audit(const CommandContext& ctx, const PlatformCommand& c) {
  std::optional<std::string> tenant_id;
  if (c.tenant) {
    WICK_ASSIGN(tenant_id, resolve_tenant(ctx, *c.tenant));
  }
  const std::string path =
      path_with_query("/api/v1/platform/audit/events", {{"tenant_id", tenant_id}, {"action", c.action}});
  WICK_ASSIGN(Json events, ApiClient(ctx.client).list_all(path));
  WICK_TRY(render_audit_events(ctx, events));
  return 0;
}

Result<int> run_tenant(const CommandContext& ctx, const PlatformCommand& c) {
  ApiClient api(ctx.client);
  switch (c.kind) {
    case PlatformCommand::Kind::TenantList: {
      WICK_ASSIGN(Json reply, api.list_all(kTenants));
      WICK_TRY(render_tenants(ctx, reply));
      return 0;
    }
    case PlatformCommand::Kind::TenantShow: {
      WICK_ASSIGN(std::string id, resolve_tenant(ctx, *c.tenant));
      WICK_ASSIGN(Json reply, api.get_json(tenant_path(id)));
      WICK_TRY(render_object_fields(ctx, reply));
      return 0;
    }
    case PlatformCommand::Kind::TenantUpdate: {
      // The tenant first: a tenant that cannot be found is reported before
      // the file is looked at.
      WICK_ASSIGN(std::string id, resolve_tenant(ctx, *c.tenant));
      WICK_ASSIGN(Json body, read_json_file(command_file_path(ctx, c.file).string()));
      WICK_ASSIGN(Json reply, api.patch_json(tenant_path(id), body));
      return print_done(ctx, reply, "updated tenant " + *c.tenant);
    }
    case PlatformCommand::Kind::TenantDelete: {
      // Deleting acts on one tenant the user singled out, never on the
      // first of several that carry the text.
      WICK_ASSIGN(std::string id, resolve_tenant(ctx, *c.tenant, Matching::kOnlyOne));
      WICK_ASSIGN(Json reply, api.delete_json(tenant_path(id)));
      return print_done(ctx, reply, "deleting tenant " + *c.tenant);
    }
    default:
      break;
  }
  return 0;
}

Result<PlatformCommand> read_tenant_subcommand(const Matches& matches) {
  WICK_ASSIGN(ChosenSubcommand sub, chosen_subcommand(matches));
  const Matches& m = *sub.matches;
  PlatformCommand c;
  if (sub.name == "list") return c;
  if (sub.name == "show") {
    c.kind = PlatformCommand::Kind::TenantShow;
  } else if (sub.name == "update") {
    c.kind = PlatformCommand::Kind::TenantUpdate;
    WICK_ASSIGN(c.file, required_value(m, "file"));
  } else if (sub.name == "delete") {
    c.kind = PlatformCommand::Kind::TenantDelete;
  } else {
    return unrecognized_subcommand(sub.name);
  }
  WICK_ASSIGN(std::string tenant, required_value(m, "tenant"));
  c.tenant = std::move(tenant);
  return c;
}

}  // namespace

void augment_platform_command(CommandDef& command) {
  CommandDef tenant("tenant", "Tenants");
  tenant.require_subcommand();
  tenant.subcommand(CommandDef("list", "Tenants").with_effect(CommandEffect::RemoteRead));
  tenant.subcommand(
      CommandDef("show", "A tenant").with_effect(CommandEffect::RemoteRead).arg(ArgDef::positional("tenant")));
  tenant.subcommand(CommandDef("update", "Update a tenant (JSON patch body from a file)")
                        .with_effect(CommandEffect::RemoteWrite)
                        .arg(ArgDef::positional("tenant"))
                        .arg(ArgDef::positional("file").path()));
  tenant.subcommand(CommandDef("delete", "Delete a tenant")
                        .with_effect(CommandEffect::RemoteWrite)
                        .arg(ArgDef::positional("tenant")));
  command.subcommand(std::move(tenant));
  CommandDef catalog("catalog", "Catalog bundles");
  catalog.require_subcommand();
  catalog.subcommand(CommandDef("import", "Import a signed catalog bundle")
                         .with_effect(CommandEffect::RemoteWrite)
                         .arg(ArgDef::positional("file").path()));
  command.subcommand(std::move(catalog));
  command.subcommand(CommandDef("audit", "Platform audit events")
                         .with_effect(CommandEffect::RemoteRead)
                         .arg(ArgDef::option("tenant"))
                         .arg(ArgDef::option("action")));
}

Result<std::any> read_platform_command(const Matches& matches) {
  WICK_ASSIGN(ChosenSubcommand sub, chosen_subcommand(matches));
  const Matches& m = *sub.matches;
  if (sub.name == "tenant") {
    WICK_ASSIGN(PlatformCommand c, read_tenant_subcommand(m));
    return std::any(std::move(c));
  }
  PlatformCommand c;
  if (sub.name == "catalog") {
    WICK_ASSIGN(ChosenSubcommand import, chosen_subcommand(m));
    if (import.name != "import") return unrecognized_subcommand(import.name);
    c.kind = PlatformCommand::Kind::CatalogImport;
    WICK_ASSIGN(c.file, required_value(*import.matches, "file"));
    return std::any(std::move(c));
  }
  if (sub.name != "audit") return unrecognized_subcommand(sub.name);
  c.kind = PlatformCommand::Kind::Audit;
  c.tenant = m.get_one("tenant");
  c.action = m.get_one("action");
  return std::any(std::move(c));
}

Result<int> run_platform_command(const CommandContext& ctx, const std::any& args) {
  const auto& c = std::any_cast<const PlatformCommand&>(args);
  switch (c.kind) {
    case PlatformCommand::Kind::CatalogImport:
      return import_bundle(ctx, c.file);
    case PlatformCommand::Kind::Audit:
      return platform_audit(ctx, c);
    default:
      return run_tenant(ctx, c);
  }
}

}  // namespace wick
