#include "commands/status/shared/kept_saves_to_show.h"

#include <utility>

#include "output/print.h"
#include "output/terminal_text.h"
#include "workcopy/file_system.h"

namespace wick {
namespace {

// "warning: a record of kept saves that could not be read is set aside as
// {path}: ...".
std::string set_aside_record_warning(const std::filesystem::path& path) {
  return "warning: a record of kept saves that could not be read is set aside as " + single_line(path.string()) +
         ": the files it names are not listed here; read it, then remove it";
}

// "warning: {failure}", and for a record that lies at its place but cannot
// be read, what becomes of it and what to do with it.
std::string unreadable_record_warning(const Error& failure) {
  std::string warning = "warning: " + failure.to_string();
  if (failure.cause<UnreadableKeptSaveRecord>() != nullptr) {
    warning +=
        "\nThe files it names are not listed here. The next update that keeps a save beside its target sets "
        "it aside as " +
        std::string(kUnreadableKeptSavesRelative) +
        " and starts a new record; before or after that, read it, compare the files it names with their "
        "targets, then remove it.";
  }
  return warning;
}

}  // namespace

std::vector<RecordedKeptSave> kept_saves_to_show(const CommandContext& ctx, const std::filesystem::path& root) {
  for (const std::filesystem::path& aside : unreadable_kept_save_records(root, real_file_system())) {
    print_stderr_line(ctx, set_aside_record_warning(aside));
  }
  Result<std::vector<RecordedKeptSave>> kept = recorded_kept_saves(root, real_file_system());
  if (kept) return std::move(*kept);
  print_stderr_line(ctx, unreadable_record_warning(kept.error()));
  return {};
}

std::string kept_save_status_line(const KeptSave& kept) {
  return "kept: " + single_line(kept.kept_as) + "  (saved to " + single_line(kept.path) + " while the " +
         single_line(kept.running) + " ran)";
}

std::string kept_save_diff_note(const KeptSave& kept) {
  const std::string path = single_line(kept.path);
  return "note: " + single_line(kept.kept_as) + " is no spec file: it is what was saved to " + path + " while the " +
         single_line(kept.running) + " ran, kept aside; compare it with " + path + ", and remove it when you are done";
}

}  // namespace wick
