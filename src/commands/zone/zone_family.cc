/*
 * Declares the zone subcommands, reads parsed arguments into a ZoneCommand and carries it out
 * against the network-zones endpoint. The record travels inside std::any: read_zone_command fills
 * it, and run_zone_command takes it out again and lets std::visit pick the run_one overload for
 * the alternative held. Subcommand and argument names tie declaring to reading, so a rename has to
 * be made in both functions.
 */
#include "commands/zone/zone_family.h"

#include <span>

#include "api/api_client.h"
#include "api/path_segment.h"
#include "commands/framework/chosen_subcommand.h"
#include "commands/framework/command_context.h"
#include "commands/framework/label_object.h"
#include "commands/framework/listing_fetch.h"
#include "commands/framework/resolvers.h"
#include "commands/framework/written_reply.h"
#include "core/json.h"
#include "grammar/command_def.h"
#include "grammar/matches.h"
#include "grammar/reader_errors.h"
#include "output/cell_text.h"
#include "output/print.h"
#include "output/render_frame.h"
#include "output/table.h"

namespace wick {
namespace {

constexpr std::string_view kZones = "/api/v1/network-zones";

Result<int> run_one(const CommandContext& ctx, const ZoneList&) {
  WICK_TRY(fetch_and_print_reply_listing(ctx, kZones, zone_columns()));
  return 0;
}

Result<int> run_one(const CommandContext& ctx, const ZoneCreate& c) {
  // Labels are converted before the request is built, so a text such as "site" ends the command
  // with nothing sent.
  WICK_ASSIGN(Json labels, label_object(c.labels));
  WICK_ASSIGN(
      WriteReply reply,
      ApiClient(ctx.client)
          .call(json_request(HttpMethod::Post, kZones, Json{{"cidr", c.cidr}, {"labels", labels}}), ConfirmedWrite{}));
  // The confirmation quotes the server's reply, not the arguments: a reply of {} prints "created
  // zone - (-)".
  return print_done(
      ctx, reply.body(),
      "created zone " + field_text(reply.members(), "cidr") + " (" + field_text(reply.members(), "id") + ")");
}

Result<int> run_one(const CommandContext& ctx, const ZoneDelete& c) {
  WICK_ASSIGN(std::string id, find_in_list(ctx, kZones, "cidr", c.id, Matching::kOnlyOne, "zones"));
  WICK_TRY(
      ApiClient(ctx.client)
          .call(ApiRequest(HttpMethod::Delete, std::string(kZones) + "/" + encode_path_segment(id)), ConfirmedWrite{}));
  return print_done(ctx, nullptr, "deleted zone " + id);
}

}  // namespace

void augment_zone_command(CommandDef& command) {
  command.subcommand(CommandDef("list", "Network zones").with_effect(CommandEffect::RemoteRead));
  command.subcommand(CommandDef("create", "Create a zone: CIDR KEY=VALUE\u2026")
                         .with_effect(CommandEffect::RemoteWrite)
                         .arg(ArgDef::positional("cidr"))
                         .arg(ArgDef::positional("labels").repeated()));
  command.subcommand(
      CommandDef("delete", "Delete a zone").with_effect(CommandEffect::RemoteWrite).arg(ArgDef::positional("id")));
}

Result<std::any> read_zone_command(const Matches& matches) {
  WICK_ASSIGN(ChosenSubcommand sub, chosen_subcommand(matches));
  const Matches& m = *sub.matches;
  if (sub.name == "list") return std::any(ZoneCommand(ZoneList{}));
  if (sub.name == "create") {
    WICK_ASSIGN(std::string cidr, required_value(m, "cidr"));
    return std::any(ZoneCommand(ZoneCreate{std::move(cidr), m.get_many("labels")}));
  }
  if (sub.name == "delete") {
    WICK_ASSIGN(std::string id, required_value(m, "id"));
    return std::any(ZoneCommand(ZoneDelete{std::move(id)}));
  }
  return unrecognized_subcommand(sub.name);
}

Result<int> run_zone_command(const CommandContext& ctx, const std::any& args) {
  // The cast throws std::bad_any_cast unless the any holds exactly a ZoneCommand, which is why the
  // reader wraps each alternative in the variant first.
  return std::visit([&](const auto& c) { return run_one(ctx, c); }, std::any_cast<const ZoneCommand&>(args));
}

std::span<const Column> zone_columns() {
  // Static storage keeps the returned span valid after the call.
  static constexpr Column kColumns[] = {{"ID", "id"}, {"CIDR", "cidr"}, {"LABELS", "labels"}};
  return kColumns;
}

}  // namespace wick
