/*
 * Prints four kinds of list reply as tables. Each function is a fixed array of heading and member
 * name pairs, handed to render_items with the reply, so a column is added, dropped or moved by
 * editing its pair.
 */
#include "commands/render_admin.h"

#include "core/json.h"
#include "output/render_frame.h"
#include "output/table.h"

namespace wick {

Status render_trust_anchors(const CommandContext& ctx, const Json& reply) {
  static constexpr Column kColumns[] = {{"ID", "id"},           {"NAME", "name"},
                                        {"SUBJECT", "subject"}, {"NOT AFTER", "not_after"},
                                        {"CRL", "crl_url"},     {"HOST MAPPING", "host_mapping"}};
  return render_items(ctx, reply, kColumns);
}

Status render_enrollment_tokens(const CommandContext& ctx, const Json& reply) {
  // A null max_uses or expires_at shows as a dash; requires_approval and revoked show as yes or
  // no.
  static constexpr Column kColumns[] = {
      {"ID", "id"},         {"NAME", "name"},     {"AGENT KIND", "agent_kind"},
      {"MODE", "mode"},     {"PREFIX", "prefix"}, {"LABELS", "labels"},
      {"USES", "uses"},     {"MAX", "max_uses"},  {"APPROVAL", "requires_approval"},
      {"EXPIRES", "expires_at"}, {"REVOKED", "revoked"}};
  return render_items(ctx, reply, kColumns);
}

Status render_audit_events(const CommandContext& ctx, const Json& reply) {
  // ID is the id of the object; the event itself is told by SEQ. The time keeps its milliseconds.
  static constexpr Column kColumns[] = {
      {"SEQ", "seq"},          {"TIME", "ts"},          {"ACTOR", "actor_id"},
      {"ACTION", "action"},    {"OBJECT", "object_kind"}, {"ID", "object_id"},
      {"DETAILS", "details"}};
  return render_items(ctx, reply, kColumns);
}

Status render_tokens(const CommandContext& ctx, const Json& reply) {
  // The list of roles shares one cell, as in viewer,editor.
  static constexpr Column kColumns[] = {
      {"ID", "id"},         {"NAME", "name"},          {"PREFIX", "prefix"},
      {"OWNER", "owner"},   {"ROLES", "roles"},        {"EXPIRES", "expires_at"},
      {"LAST USED", "last_used_at"}, {"REVOKED", "revoked"}};
  return render_items(ctx, reply, kColumns);
}

}  // namespace wick
