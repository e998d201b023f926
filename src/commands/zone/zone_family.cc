#include "commands/zone/zone_family.h"

#include <string>
#include <vector>

#include "api/api_client.h"
#include "api/path_segment.h"
#include "commands/chosen_subcommand.h"
#include "commands/label_object.h"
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

constexpr std::string_view kZones = "/api/v1/network-zones";

struct ZoneCommand {
  enum class Kind { List, Create, Delete };
  Kind kind = Kind::List;
  // CIDR of `create`, ID of `delete`.
  std::string text;
  std::vector<std::string> labels;
};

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
  // Read in place: GCC 12 at -O2 takes a moved-out copy's name for
  // uninitialised here and warns.
  auto chosen = chosen_subcommand(matches);
  if (!chosen) return std::move(chosen).error();
  const ChosenSubcommand& sub = chosen.value();
  ZoneCommand c;
  if (sub.name == "list") return std::any(c);
  if (sub.name == "create") {
    c.kind = ZoneCommand::Kind::Create;
    WICK_ASSIGN(c.text, required_value(*sub.matches, "cidr"));
    c.labels = sub.matches->get_many("labels");
    return std::any(c);
  }
  if (sub.name == "delete") {
    c.kind = ZoneCommand::Kind::Delete;
    WICK_ASSIGN(c.text, required_value(*sub.matches, "id"));
    return std::any(c);
  }
  return unrecognized_subcommand(sub.name);
}

Result<int> run_zone_command(const CommandContext& ctx, const std::any& args) {
  const auto& c = std::any_cast<const ZoneCommand&>(args);
  ApiClient api(ctx.client);
  switch (c.kind) {
    case ZoneCommand::Kind::List: {
      WICK_ASSIGN(Json reply, api.get_json(kZones));
      WICK_TRY(render_zones(ctx, reply));
      return 0;
    }
    case ZoneCommand::Kind::Create: {
      WICK_ASSIGN(Json labels, label_object(c.labels));
      WICK_ASSIGN(Json reply, api.post_json(kZones, Json{{"cidr", c.text}, {"labels", labels}}));
      return print_done(ctx, reply,
                        "created zone " + field_text(reply, "cidr") + " (" + field_text(reply, "id") + ")");
    }
    case ZoneCommand::Kind::Delete: {
      WICK_ASSIGN(std::string id, find_in_list(ctx, kZones, "cidr", c.text, Matching::kOnlyOne, "zones"));
      WICK_TRY(api.delete_json(std::string(kZones) + "/" + encode_path_segment(id)));
      return print_done(ctx, nullptr, "deleted zone " + id);
    }
  }
  return 0;
}

}  // namespace wick
