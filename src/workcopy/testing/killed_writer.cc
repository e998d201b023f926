/*
 * Gathers the main journal's path and one journal.json path per entry of the marker directory,
 * then parses each, swaps its holder and writes it back.
 */
#include "workcopy/testing/killed_writer.h"

#include <string>
#include <system_error>
#include <vector>

#include "core/process_identity.h"
#include "workcopy/file_access.h"
#include "workcopy/file_system.h"
#include "workcopy/update_journal.h"
#include "workcopy/working_copy.h"

namespace wick::testing {

void as_if_its_writer_was_killed(const std::filesystem::path& root) {
  std::vector<std::filesystem::path> journals{update_journal_path(root)};
  std::error_code ec;
  // A marker directory that cannot be opened sets ec and ends the loop at once, leaving only the
  // main journal to rewrite.
  for (std::filesystem::directory_iterator it(root / kMarkerDir, ec), end; !ec && it != end; it.increment(ec)) {
    journals.push_back(it->path() / "journal.json");
  }
  // This process, as a boot that has ended knew it.
  ProcessIdentity ended = this_process();
  ended.boot = "a-boot-that-has-ended";
  for (const std::filesystem::path& path : journals) {
    Result<std::string> text = read_regular_file(path, real_file_system());
    if (!text) continue;
    Result<UpdateJournal> journal = parse_update_journal(*text);
    // A journal that names no holder stays as it is: none is added.
    if (!journal || !journal->holder) continue;
    journal->holder = ended;
    (void)real_file_system().replace_file(path, update_journal_text(*journal));
  }
}

}  // namespace wick::testing
