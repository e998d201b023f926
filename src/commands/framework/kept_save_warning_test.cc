// What a command says of the files an update kept beside their targets:
// as its own update kept them, as settling completed another's, and with
// the failure of one that stopped half way.
#include "commands/framework/kept_save_warning.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "commands/framework/settled_note.h"
#include "workcopy/working_copy_update.h"

namespace wick {
namespace {

const KeptSave kRebased{"layers/a.toml", "layers/a.toml.saved-during-rebase", "rebase"};
const KeptSave kPulled{"layers/b.toml", "layers/b.toml.saved-during-pull-2", "pull"};
const std::string kRebasedWarning =
    "warning: layers/a.toml changed while the rebase ran: the changed file is kept as "
    "layers/a.toml.saved-during-rebase";
const std::string kPulledWarning =
    "warning: layers/b.toml changed while the pull ran: the changed file is kept as layers/b.toml.saved-during-pull-2";

TEST(KeptSaveWarning, NamesTheFileTheCommandAndWhereItIsKept) {
  EXPECT_EQ(kept_save_warning(kRebased), kRebasedWarning);
  EXPECT_EQ(kept_save_warning(kPulled), kPulledWarning);
}

// The note of a command that completed what killed or failed commands
// left: each update, the files each kept, then the switch's warning.
TEST(SettledNote, TellsEachUpdateWithItsKeptFilesThenTheWarning) {
  const std::string warning = "warning: /wc is on a file system that can neither link files nor rename one ...";
  struct Row {
    std::string name;
    SettledUpdates settled;
    std::string note;
  };
  const std::vector<Row> rows = {
      {"an update", {{{"pull of r2", {}}}, {}}, "note: completed an interrupted pull of r2 in /wc"},
      {"an update that kept files",
       {{{"rebase onto r3", {kRebased, kPulled}}}, {}},
       "note: completed an interrupted rebase onto r3 in /wc\n" + kRebasedWarning + "\n" + kPulledWarning},
      {"a release, then an update, then the warning",
       {{{"restore from r1", {kRebased}}, {"pull of r2", {}}}, {warning}},
       "note: completed an interrupted restore from r1 in /wc\n" + kRebasedWarning +
           "\nnote: completed an interrupted pull of r2 in /wc\n" + warning},
  };
  for (const Row& row : rows) EXPECT_EQ(settled_note("/wc", row.settled), row.note) << row.name;
}

// An update that stopped half way after keeping files names them after
// its error, whichever command ran it; any other error is left as it is.
TEST(WithKeptSavesNamed, NamesTheFilesAHalfDoneUpdateKept) {
  const Error reason("failed before write layers/c.toml\nThe pull of r2 is half done: ...");
  struct Row {
    std::string name;
    Error error;
    std::string text;
  };
  const std::vector<Row> rows = {
      {"kept two", Error(UpdateLeftHalfDone(reason, {kRebased, kPulled})).context("importing x"),
       "importing x: " + reason.to_string() + "\n" + kRebasedWarning + "\n" + kPulledWarning},
      {"kept none", Error(UpdateLeftHalfDone(reason, {})), reason.to_string()},
      {"another error", Error("reading /wc/.glimmerwick/base.json: trailing characters"),
       "reading /wc/.glimmerwick/base.json: trailing characters"},
  };
  for (const Row& row : rows) EXPECT_EQ(with_kept_saves_named(row.error).to_string(), row.text) << row.name;
}

}  // namespace
}  // namespace wick
