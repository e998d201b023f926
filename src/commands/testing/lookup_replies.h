// Replies of the look-ups that turn a team slug or a user subject into its
// id, shared by the families that name teams and users.
#pragma once

namespace wick {

inline constexpr const char* kTeams = R"({"items":[{"slug":"ops","id":"t-1"}]})";
inline constexpr const char* kAlice = R"({"items":[{"subject":"alice","id":"u-1"}]})";

}  // namespace wick
