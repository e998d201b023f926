// `role-binding`: roles bound to members and teams, with their scope,
// expiry and reviews.
#pragma once

#include <any>
#include <optional>
#include <span>
#include <string>
#include <variant>

#include "core/error.h"
#include "core/json_fwd.h"
#include "output/table.h"

namespace wick {

struct CommandDef;
class Matches;
struct CommandContext;

struct RoleBindingList {
  // Only the bindings to review: due or expired.
  bool due = false;
};
struct RoleBindingCreate {
  // The subject: exactly one of the two.
  std::optional<std::string> user;
  std::optional<std::string> team;
  std::string role;
  // The scope: one of the tenant, an owner team or a selector.
  bool tenant = false;
  std::optional<std::string> owner;
  std::optional<std::string> selector;
  // RFC 3339 times, sent as typed.
  std::optional<std::string> expires;
  std::optional<std::string> review_due;
};
struct RoleBindingReview {
  std::string id;
  // The next review; none means no further review.
  std::optional<std::string> next;
  std::optional<std::string> expires;
  bool no_expiry = false;
};
struct RoleBindingDelete {
  std::string id;
};
using RoleBindingCommand = std::variant<RoleBindingList, RoleBindingCreate, RoleBindingReview, RoleBindingDelete>;

void augment_role_binding_command(CommandDef& command);
// A RoleBindingCommand record.
Result<std::any> read_role_binding_command(const Matches& matches);
Result<int> run_role_binding_command(const CommandContext& ctx, const std::any& args);

// `role-binding list`: ID SUBJECT SUBJECT ID ROLE SCOPE EXPIRES EXPIRED
// REVIEW DUE REVIEWED, the columns of its table.
std::span<const Column> role_binding_columns();

}  // namespace wick
