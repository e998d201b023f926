// The table of files the manual page lists names every file the program
// keeps in a working copy, and the README lists the same.
#include "cli/program_files.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "core/testing/temp_dir.h"
#include "workcopy/clean_file_record.h"
#include "workcopy/import_record.h"
#include "workcopy/pending_submit.h"
#include "workcopy/update_journal.h"
#include "workcopy/working_copy.h"
#include "workcopy/working_copy_lock.h"

namespace wick {
namespace {

bool program_file_listed(const std::string& path) {
  for (const ProgramFile& file : kProgramFiles) {
    if (file.path == path) return true;
  }
  return false;
}

TEST(ProgramFiles, EveryFileOfAWorkingCopyIsListed) {
  for (const char* relative : {kBaseInfoRelative, kLockRelative, kPendingSubmitRelative, kJournalRelative,
                               kImportRecordRelative, kCleanFilesRelative}) {
    EXPECT_TRUE(program_file_listed("DIR/" + std::string(relative))) << relative;
  }
  EXPECT_TRUE(program_file_listed("DIR/" + std::string(kBaseTreeRelative) + "/"));
  EXPECT_TRUE(program_file_listed("DIR/" + std::string(kMarkerDir) + "/"));
}

// The README's table of files is this table.
TEST(ProgramFiles, TheReadmeListsEachWithWhatItHolds) {
  const std::string readme = read_test_file(std::filesystem::path(WICK_SOURCE_DIR) / "README.md");
  for (const ProgramFile& file : kProgramFiles) {
    std::string holds(file.holds);
    for (std::size_t at = 0; (at = holds.find('|', at)) != std::string::npos; at += 2) holds.insert(at, "\\");
    const std::string row = "| `" + std::string(file.path) + "` | " + holds + " |\n";
    EXPECT_NE(readme.find(row), std::string::npos) << row;
  }
}

}  // namespace
}  // namespace wick
