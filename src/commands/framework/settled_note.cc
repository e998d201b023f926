/*
 * Joins the lines about settled updates into one text, which is empty when there is nothing to
 * tell and gets no closing newline.
 */
#include "commands/framework/settled_note.h"

#include "commands/framework/kept_save_warning.h"
#include "output/terminal_text.h"

namespace wick {

std::string settled_note(const std::filesystem::path& root, const SettledUpdates& settled) {
  std::string note;
  const auto add_line = [&note](const std::string& line) { note += (note.empty() ? "" : "\n") + line; };
  for (const CompletedUpdate& completed : settled.completed) {
    // Both texts pass through single_line, as each note must stay one line.
    add_line("note: completed an interrupted " + single_line(completed.what) + " in " + single_line(root.string()));
    for (const KeptSave& kept : completed.kept) add_line(kept_save_warning(kept));
  }
  for (const std::string& line : settled.notes) add_line(line);
  return note;
}

}  // namespace wick
