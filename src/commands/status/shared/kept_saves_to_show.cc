#include "commands/status/shared/kept_saves_to_show.h"

#include <utility>

#include "output/print.h"

namespace wick {

std::vector<RecordedKeptSave> kept_saves_to_show(const CommandContext& ctx, const std::filesystem::path& root) {
  for (const std::filesystem::path& aside : unreadable_kept_save_records(root)) {
    print_stderr_line(ctx, unreadable_kept_save_record_warning(aside));
  }
  Result<std::vector<RecordedKeptSave>> kept = recorded_kept_saves(root);
  if (kept) return std::move(*kept);
  print_stderr_line(ctx, "warning: " + kept.error().to_string());
  return {};
}

}  // namespace wick
