/*
 * Lays out the listing of trusted CA certificates as a table: six headers, each paired with the
 * reply member that fills it, are handed to `render_items` with the reply.
 */
#include "commands/trust_anchor/trust_anchor_render.h"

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

}  // namespace wick
