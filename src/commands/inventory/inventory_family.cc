/*
 * Declares, reads and runs the two subcommands of `inventory`. The argument names set up in
 * augment_inventory_command are looked up again in read_inventory_command, so both must change
 * together. The record read there travels in a std::any to run_inventory_command, where the type
 * held by the variant selects the run_one overload.
 */
#include "commands/inventory/inventory_family.h"

#include <span>

#include "api/api_client.h"
#include "api/resource_paths.h"
#include "commands/framework/command_context.h"
#include "commands/framework/listing_fetch.h"
#include "commands/inventory/shared/push_from_file.h"
#include "core/json.h"
#include "grammar/command_def.h"
#include "grammar/matches.h"
#include "grammar/reader_errors.h"
#include "output/render_frame.h"
#include "output/table.h"

namespace wick {
namespace {

// Both subcommands use the same argument, which lets the reader fetch the connection before it
// looks at which subcommand was given.
ArgDef connection_arg() { return ArgDef::positional("connection").with_value_name("CONNECTION"); }

Result<int> run_one(const CommandContext& ctx, const InventoryPush& c) {
  return push_from_file(ctx, connection_path(c.connection), c.file, c.dry_run);
}

Result<int> run_one(const CommandContext& ctx, const InventoryRecords& c) {
  // The query is appended after the connection has been encoded, so its question mark stays a
  // separator: `inv/1` with --missing ends in `/connections/inv%2F1/records?missing=true`.
  const std::string path = connection_path(c.connection) + "/records" + (c.missing ? "?missing=true" : "");
  WICK_TRY(fetch_and_print_reply_listing(ctx, path, inventory_record_columns()));
  return 0;
}

}  // namespace

void augment_inventory_command(CommandDef& command) {
  command.subcommand(CommandDef("push", "Replace an inventory connection's records from a CSV or JSON file")
                         .with_effect(CommandEffect::RemoteWrite)
                         .arg(connection_arg())
                         .arg(ArgDef::positional("file").with_value_name("FILE").path())
                         .arg(ArgDef::flag("dry_run").with_help("Print the effect; write nothing")));
  command.subcommand(CommandDef("records", "The connection's records and whether their hosts report")
                         .with_effect(CommandEffect::RemoteRead)
                         .arg(connection_arg())
                         .arg(ArgDef::flag("missing").with_help("Only records whose host never reported")));
}

Result<std::any> read_inventory_command(const Matches& m) {
  const std::string* name = m.subcommand_name();
  if (!name) return missing_subcommand();
  const Matches& sub = *m.subcommand_matches();
  auto connection = sub.get_one("connection");
  if (!connection) return missing_value("connection");
  if (*name == "push") {
    auto file = sub.get_one("file");
    if (!file) return missing_value("file");
    WICK_ASSIGN(bool dry_run, read_flag(sub, "dry_run"));
    // The std::any must hold an InventoryCommand, not the bare InventoryPush: the any_cast in
    // run_inventory_command asks for the variant's exact type and throws std::bad_any_cast on
    // another.
    return std::any(InventoryCommand(InventoryPush{std::move(*connection), std::move(*file), dry_run}));
  }
  if (*name == "records") {
    WICK_ASSIGN(bool missing, read_flag(sub, "missing"));
    return std::any(InventoryCommand(InventoryRecords{std::move(*connection), missing}));
  }
  return unrecognized_subcommand(*name);
}

Result<int> run_inventory_command(const CommandContext& ctx, const std::any& command) {
  return std::visit([&](const auto& c) { return run_one(ctx, c); }, std::any_cast<const InventoryCommand&>(command));
}

std::span<const Column> inventory_record_columns() {
  // Static storage is needed because the returned span only points at the array.
  static constexpr Column kColumns[] = {
      {"KEY", "key"}, {"HOST", "host"}, {"LABELS", "labels"}, {"AGENTS", "agents"}, {"LAST SEEN", "last_seen_at"}};
  return kColumns;
}

}  // namespace wick
