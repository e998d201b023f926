/*
 * Prints a provider reply through render_items, giving it six column titles, each paired with the
 * JSON key its cells are read from.
 */
#include "commands/assistant/assistant_render.h"

#include "core/json.h"
#include "output/render_frame.h"
#include "output/table.h"

namespace wick {

Status render_providers(const CommandContext& ctx, const Json& reply) {
  static constexpr Column kColumns[] = {
      {"NAME", "name"},           {"KIND", "kind"},       {"BASE URL", "base_url"},
      {"API KEY", "api_key_set"}, {"ENABLED", "enabled"}, {"MODELS", "models"}};
  return render_items(ctx, reply, kColumns);
}

}  // namespace wick
