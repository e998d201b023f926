/*
 * Defines the subcommands of the platform command, reads the parsed words into one PlatformCommand
 * alternative and runs the matching run_one overload. The tenant commands that act on one tenant
 * first resolve the user's text to an id and then build their path from that id. Catalog import
 * goes through send_long_operation, while the other writes call the API client directly and wait
 * for nothing. The subcommand and argument names registered for the grammar must match the strings
 * that the readers compare and look up.
 */
#include "commands/platform/platform_family.h"

#include "api/api_client.h"
#include "api/path_with_query.h"
#include "commands/audit/shared/audit_event_columns.h"
#include "commands/framework/arg_files.h"
#include "commands/framework/chosen_subcommand.h"
#include "commands/framework/command_context.h"
#include "commands/framework/command_file.h"
#include "commands/framework/listing_fetch.h"
#include "commands/framework/resolvers.h"
#include "commands/framework/written_reply.h"
#include "commands/platform/long_operation.h"
#include "commands/platform/platform_render.h"
#include "core/json.h"
#include "grammar/command_def.h"
#include "grammar/matches.h"
#include "grammar/reader_errors.h"
#include "output/cell_text.h"
#include "output/print.h"
#include "output/terminal_text.h"

namespace wick {
namespace {

// Serves both as the listing's path and as the prefix of each single tenant's path.
constexpr std::string_view kTenants = "/api/v1/platform/tenants";

// A resolved id comes from the server: encoded like any other path
// segment, so that it names one tenant and never another path.
std::string tenant_path(const std::string& id) { return std::string(kTenants) + "/" + encode_path_segment(id); }

Result<int> run_one(const CommandContext& ctx, const PlatformTenantList&) {
  WICK_TRY(fetch_and_print_listing(ctx, kTenants, tenant_columns()));
  return 0;
}

Result<int> run_one(const CommandContext& ctx, const PlatformTenantShow& c) {
  WICK_ASSIGN(std::string id, resolve_tenant(ctx, c.tenant));
  WICK_ASSIGN(Json reply, ApiClient(ctx.client).call(get_request(tenant_path(id)), ObjectRead{}));
  WICK_TRY(render_object_fields(ctx, reply));
  return 0;
}

Result<int> run_one(const CommandContext& ctx, const PlatformTenantUpdate& c) {
  // The tenant first: a tenant that cannot be found is reported before the
  // file is looked at.
  WICK_ASSIGN(std::string id, resolve_tenant(ctx, c.tenant));
  WICK_ASSIGN(Json body, read_json_file(command_file_path(ctx, c.file).string()));
  // The PATCH goes to the resolved id, while the confirmation repeats the text the user typed.
  WICK_ASSIGN(WriteReply reply,
              ApiClient(ctx.client).call(json_request(HttpMethod::Patch, tenant_path(id), body), ConfirmedWrite{}));
  return print_done(ctx, reply.body(), "updated tenant " + c.tenant);
}

Result<int> run_one(const CommandContext& ctx, const PlatformTenantDelete& c) {
  // Deleting acts on one tenant the user singled out, never on the first of
  // several that carry the text.
  WICK_ASSIGN(std::string id, resolve_tenant(ctx, c.tenant, Matching::kOnlyOne));
  WICK_ASSIGN(WriteReply reply,
              ApiClient(ctx.client).call(ApiRequest(HttpMethod::Delete, tenant_path(id)), ConfirmedWrite{}));
  // Worded as still going on, because the server may answer with a 202 for an operation that is
  // not polled here.
  return print_done(ctx, reply.body(), "deleting tenant " + c.tenant);
}

// The bundle goes as the file's bytes, unparsed. An import whose awaited
// operation failed is reported as a failure, not confirmed; a reply that
// was not waited for is confirmed as the server gave it.
Result<int> run_one(const CommandContext& ctx, const PlatformCatalogImport& c) {
  // The full path serves the messages only; the read below takes the file as it was given.
  const std::filesystem::path path = command_file_path(ctx, c.file);
  // The file is read before the request is built, so a missing file fails without anything being
  // sent.
  WICK_ASSIGN(std::string bytes, read_command_file(ctx, c.file));
  ApiRequest request(HttpMethod::Post, "/api/v1/platform/catalog/bundles");
  request.headers.emplace_back("content-type", "application/octet-stream");
  // Moved, not copied, since a bundle can be large; the request is moved on in turn.
  request.body = std::move(bytes);
  WICK_ASSIGN(const LongOperationReply sent, send_long_operation(ctx, std::move(request)));
  const Json& operation = sent.reply;
  // The awaited test comes first, so a reply that was not waited for, which may be null or a plain
  // string, is confirmed without its state being looked at.
  if (!sent.awaited || !is_text(member_or_null(operation, "state"), "failed")) {
    return print_done(ctx, operation, "imported " + path.string());
  }
  // In JSON mode the failed operation goes to stdout and the stderr line is left out; the exit
  // status is the same either way.
  if (ctx.json) {
    WICK_TRY(print_json(ctx, operation));
  } else {
    // The string check is needed because get_ref throws on another JSON type. An absent error or
    // one that is an object therefore reads \"import of PATH failed: failed\".
    const Json& error = member_or_null(operation, "error");
    print_stderr_line(
        ctx, "import of " + path.string() + " failed: " +
                 (error.is_string() ? single_line(error.get_ref<const std::string&>()) : std::string("failed")));
  }
  // Returned as a status and not as an error: the failure has already been reported above, so no
  // further error line should follow it.
  return 3;
}

Result<int> run_one(const CommandContext& ctx, const PlatformAudit& c) {
  std::optional<std::string> tenant_id;
  // Without --tenant no lookup is sent and tenant_id stays unset.
  if (c.tenant) {
    WICK_ASSIGN(tenant_id, resolve_tenant(ctx, *c.tenant));
  }
  // For --tenant acme --action login, with acme resolved to t-1, the query is
  // tenant_id=t-1&action=login.
  const std::string path =
      path_with_query("/api/v1/platform/audit/events", {{"tenant_id", tenant_id}, {"action", c.action}});
  WICK_TRY(fetch_and_print_listing(ctx, path, audit_event_columns()));
  return 0;
}

Result<PlatformCommand> read_platform_tenant(const Matches& matches) {
  WICK_ASSIGN(ChosenSubcommand sub, chosen_subcommand(matches));
  const Matches& m = *sub.matches;
  if (sub.name == "list") return PlatformCommand(PlatformTenantList{});
  // Unknown names are refused before any argument is asked for. A new subcommand has to be added
  // to this test and also given its own return below, or it would reach the final line and be read
  // as a delete.
  if (sub.name != "show" && sub.name != "update" && sub.name != "delete") return unrecognized_subcommand(sub.name);
  if (sub.name == "update") {
    WICK_ASSIGN(std::string file, required_value(m, "file"));
    WICK_ASSIGN(std::string tenant, required_value(m, "tenant"));
    return PlatformCommand(PlatformTenantUpdate{std::move(tenant), std::move(file)});
  }
  WICK_ASSIGN(std::string tenant, required_value(m, "tenant"));
  if (sub.name == "show") return PlatformCommand(PlatformTenantShow{std::move(tenant)});
  // Only delete can get here, since list, show and update have returned and other names were
  // refused.
  return PlatformCommand(PlatformTenantDelete{std::move(tenant)});
}

}  // namespace

// The effect is declared on each leaf command, as the groups tenant and catalog cannot run without
// a subcommand.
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
    WICK_ASSIGN(PlatformCommand c, read_platform_tenant(m));
    return std::any(std::move(c));
  }
  if (sub.name == "catalog") {
    WICK_ASSIGN(ChosenSubcommand import, chosen_subcommand(m));
    // Both levels of names are checked, so a name this reader does not know ends in an error and
    // not in a default command.
    if (import.name != "import") return unrecognized_subcommand(import.name);
    WICK_ASSIGN(std::string file, required_value(*import.matches, "file"));
    // The alternative is wrapped in PlatformCommand before it goes into the any, because the
    // runner casts to exactly that type.
    return std::any(PlatformCommand(PlatformCatalogImport{std::move(file)}));
  }
  if (sub.name != "audit") return unrecognized_subcommand(sub.name);
  // Both filters are optional, so they are taken with get_one where the other arguments use
  // required_value.
  return std::any(PlatformCommand(PlatformAudit{m.get_one("tenant"), m.get_one("action")}));
}

Result<int> run_platform_command(const CommandContext& ctx, const std::any& args) {
  // The any must hold a PlatformCommand; the reference cast throws std::bad_any_cast for anything
  // else, even a bare PlatformAudit. The visit needs a run_one overload for each alternative, so
  // adding one without its overload does not compile.
  return std::visit([&](const auto& c) { return run_one(ctx, c); }, std::any_cast<const PlatformCommand&>(args));
}

}  // namespace wick
