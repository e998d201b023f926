#include "commands/render_admin.h"

#include <string>
#include <vector>

#include "core/json.h"
#include "output/cell_text.h"
#include "output/detail_block.h"
#include "output/render_frame.h"
#include "output/table.h"

namespace wick {

Status render_role_bindings(const CommandContext& ctx, const Json& reply) {
  static constexpr Column kColumns[] = {
      {"ID", "id"},         {"SUBJECT", "subject_kind"}, {"SUBJECT ID", "subject_id"},
      {"ROLE", "role"},     {"SCOPE", "scope"},          {"EXPIRES", "expires_at"},
      {"EXPIRED", "expired"}, {"REVIEW DUE", "review_due"}, {"REVIEWED", "reviewed_at"}};
  return render_items(ctx, reply, kColumns);
}

Status render_service_accounts(const CommandContext& ctx, const Json& reply) {
  static constexpr Column kColumns[] = {
      {"ID", "id"}, {"NAME", "name"}, {"OWNER", "owner"}, {"CREATED", "created_at"}};
  return render_items(ctx, reply, kColumns);
}

Status render_teams(const CommandContext& ctx, const Json& reply) {
  static constexpr Column kColumns[] = {{"SLUG", "slug"},
                                        {"NAME", "display_name"},
                                        {"SOURCE", "source"},
                                        {"EXTERNAL ID", "external_id"},
                                        {"ID", "id"}};
  return render_items(ctx, reply, kColumns);
}

Status render_members(const CommandContext& ctx, const Json& reply) {
  static constexpr Column kColumns[] = {
      {"ID", "id"},       {"KIND", "kind"},   {"NAME", "display_name"}, {"SUBJECT", "subject"},
      {"EMAIL", "email"}, {"TEAMS", "teams"}, {"DISABLED", "disabled"}};
  return render_items(ctx, reply, kColumns);
}

Status render_zones(const CommandContext& ctx, const Json& reply) {
  static constexpr Column kColumns[] = {{"ID", "id"}, {"CIDR", "cidr"}, {"LABELS", "labels"}};
  return render_items(ctx, reply, kColumns);
}

Status render_audit_events(const CommandContext& ctx, const Json& reply) {
  static constexpr Column kColumns[] = {
      {"SEQ", "seq"},          {"TIME", "ts"},          {"ACTOR", "actor_id"},
      {"ACTION", "action"},    {"OBJECT", "object_kind"}, {"ID", "object_id"},
      {"DETAILS", "details"}};
  return render_items(ctx, reply, kColumns);
}

Status render_team(const CommandContext& ctx, const Json& reply) {
  static constexpr Column kMemberColumns[] = {
      {"MEMBER", "display_name"}, {"SUBJECT", "subject"}, {"EMAIL", "email"}, {"ID", "id"}};
  return render_reply(ctx, reply, [&] {
    const std::vector<DetailPair> fields{
        {"team", field_text(reply, "slug")},
        {"name", field_text(reply, "display_name")},
        {"source", field_text(reply, "source")},
        {"external id", field_text(reply, "external_id")},
        {"id", field_text(reply, "id")},
    };
    return format_fields(fields) + "\n" + table_of_items(member_or_null(reply, "members"), kMemberColumns);
  });
}

}  // namespace wick
