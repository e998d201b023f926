/*
 * Renders one connection run as text: an aligned block of the run's own fields, followed directly
 * by the push-effect summary of its effect member. A run without an effect still gets that
 * summary, with dashes for the values.
 */
#include "commands/connection/shared/connection_run_text.h"

#include <vector>

#include "commands/connection/shared/push_effect_text.h"
#include "core/json.h"
#include "output/cell_text.h"
#include "output/detail_block.h"

namespace wick {

namespace {
constexpr std::size_t kRunLabelWidth = 8;  // "exceeded", "approver"
}  // namespace

std::string format_connection_run(const Json& run) {
  const std::vector<DetailPair> fields{
      {"run", field_text(run, "id")},
      {"state", field_text(run, "state")},
      {"error", field_text(run, "error")},
      {"exceeded", field_text(run, "exceeded")},
      {"approver", field_text(run, "approver")},
      // Shown as the server wrote it, fractions and offset included.
      {"created", field_text(run, "created_at")},
  };
  // Both parts end in a newline, so plain concatenation keeps them on separate lines.
  return format_aligned_fields(fields, kRunLabelWidth) + format_push_effect(member_or_null(run, "effect"));
}

}  // namespace wick
