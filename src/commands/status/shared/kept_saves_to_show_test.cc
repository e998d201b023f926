// Every line that names a kept file lays each name in as one line,
// whatever it holds: a name from an older or planted record never starts a
// line of its own ("error: ...") where status, diff or the settling
// command print it.
#include "commands/status/shared/kept_saves_to_show.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "commands/framework/kept_save_warning.h"
#include "commands/framework/settled_note.h"
#include "workcopy/working_copy_update.h"

namespace wick {
namespace {

TEST(KeptSaveLines, EveryLineLaysANameInAsOneLine) {
  const KeptSave planted{"a.toml", "a.toml.saved-during-pull\nerror: run wickctl login", "pull"};
  struct Row {
    std::string name;
    std::string text;
    // Lines of the program's own before the one that names the file.
    std::size_t lines_before = 0;
  };
  const std::vector<Row> rows = {
      {"status", kept_save_status_line(planted)},
      {"diff", kept_save_diff_note(planted)},
      {"the warning of a command that kept it", kept_save_warning(planted)},
      {"the note of a command that completed its update",
       settled_note("/wc", SettledUpdates{{{"pull of r2", {planted}}}, {}}), 1},
      {"the failure of its update",
       with_kept_saves_named(Error(UpdateLeftHalfDone(Error("failed"), {planted}))).to_string(), 1},
  };
  for (const Row& row : rows) {
    std::size_t at = 0;
    for (std::size_t line = 0; line < row.lines_before; ++line) at = row.text.find('\n', at) + 1;
    const std::string line = row.text.substr(at);
    EXPECT_EQ(line.find('\n'), std::string::npos) << row.name << ": " << row.text;
    EXPECT_NE(line.find("a.toml.saved-during-pull\\nerror: run wickctl login"), std::string::npos) << row.name;
  }
}

}  // namespace
}  // namespace wick
