/*
 * Words the warnings of kept files, either printed line by line or appended to an error's text.
 */
#include "commands/framework/kept_save_warning.h"

#include <utility>

#include "output/print.h"
#include "output/terminal_text.h"
#include "workcopy/working_copy_update.h"

namespace wick {

std::string kept_save_warning(const KeptSave& kept) {
  return "warning: " + single_line(kept.path) + " changed while the " + single_line(kept.running) +
         " ran: the changed file is kept as " + single_line(kept.kept_as);
}

void warn_of_kept_saves(const CommandContext& ctx, const KeptSaves& kept) {
  for (const KeptSave& save : kept) print_stderr_line(ctx, kept_save_warning(save));
}

Error with_kept_saves_named(Error error) {
  // The cause is found under added context too, so an error wrapped on its way up still names its
  // files.
  const UpdateLeftHalfDone* half_done = error.cause<UpdateLeftHalfDone>();
  if (half_done == nullptr || half_done->kept().empty()) return error;
  std::string text = error.to_string();
  for (const KeptSave& kept : half_done->kept()) text += "\n" + kept_save_warning(kept);
  // Built from text alone: the returned error no longer carries UpdateLeftHalfDone as its cause.
  return Error(std::move(text));
}

}  // namespace wick
