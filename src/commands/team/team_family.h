// `team`: the tenant's teams and their members.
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

// TEAM is a slug or an id throughout; USER a member as `user` takes it.
struct TeamList {};
struct TeamShow {
  std::string team;
};
struct TeamCreate {
  std::string slug;
  // The slug when not given.
  std::optional<std::string> display_name;
  std::optional<std::string> external_id;
};
struct TeamUpdate {
  std::string team;
  // Only what is given changes; an empty external id clears it.
  std::optional<std::string> display_name;
  std::optional<std::string> external_id;
};
struct TeamDelete {
  std::string team;
};
struct TeamMemberAdd {
  std::string team;
  std::string user;
};
struct TeamMemberRemove {
  std::string team;
  std::string user;
};
using TeamCommand =
    std::variant<TeamList, TeamShow, TeamCreate, TeamUpdate, TeamDelete, TeamMemberAdd, TeamMemberRemove>;

void augment_team_command(CommandDef& command);
// A TeamCommand record.
Result<std::any> read_team_command(const Matches& matches);
Result<int> run_team_command(const CommandContext& ctx, const std::any& args);

}  // namespace wick
