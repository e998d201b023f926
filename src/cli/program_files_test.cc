// The table of files the manual page lists names every file the program
// keeps in a working copy and nothing it does not keep there, and the
// README's table of files is the same table, row for row.
#include "cli/program_files.h"

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/testing/temp_dir.h"
#include "workcopy/working_copy_files.h"

namespace wick {
namespace {

constexpr std::string_view kWorkingCopyPrefix = "DIR/";

// How the tables of files name a working copy's file.
std::string table_path(const WorkingCopyFile& file) {
  return std::string(kWorkingCopyPrefix) + file.relative + (file.directory ? "/" : "");
}

bool program_file_listed(const std::string& path) {
  for (const ProgramFile& file : kProgramFiles) {
    if (file.path == path) return true;
  }
  return false;
}

// The table's row as the README writes it: a '|' in the text escaped.
std::string readme_row(const ProgramFile& file) {
  std::string holds(file.holds);
  for (std::size_t at = 0; (at = holds.find('|', at)) != std::string::npos; at += 2) holds.insert(at, "\\");
  return "| `" + std::string(file.path) + "` | " + holds + " |";
}

// The rows of the README's table of files, as written.
std::vector<std::string> readme_file_rows() {
  const std::string readme = read_test_file(std::filesystem::path(WICK_SOURCE_DIR) / "README.md");
  const std::size_t section = readme.find("\n## Files\n");
  EXPECT_NE(section, std::string::npos) << "README.md has no section ## Files";
  if (section == std::string::npos) return {};
  const std::size_t end = readme.find("\n## ", section + 1);
  std::vector<std::string> rows;
  std::size_t at = section;
  while ((at = readme.find("\n| `", at)) != std::string::npos && at < end) {
    const std::size_t line_end = readme.find('\n', at + 1);
    rows.push_back(readme.substr(at + 1, line_end - at - 1));
    at = line_end;
  }
  return rows;
}

TEST(ProgramFiles, EveryFileOfAWorkingCopyIsListed) {
  for (const WorkingCopyFile& file : kWorkingCopyFiles) {
    EXPECT_TRUE(program_file_listed(table_path(file))) << table_path(file);
  }
}

// A file the table names in `.glimmerwick` is one the working copy keeps:
// a file it no longer keeps, or one named otherwise, would send the
// operator looking for what is not there.
TEST(ProgramFiles, EveryFileListedInAWorkingCopysRecordsIsOneItKeeps) {
  std::set<std::string> kept;
  for (const WorkingCopyFile& file : kWorkingCopyFiles) kept.insert(table_path(file));
  const std::string records = std::string(kWorkingCopyPrefix) + kMarkerDir + "/";
  for (const ProgramFile& file : kProgramFiles) {
    if (!file.path.starts_with(records)) continue;
    EXPECT_TRUE(kept.contains(std::string(file.path))) << file.path;
  }
}

// The README's table of files is this table: each row there with what it
// holds, and no row there that this table lacks.
TEST(ProgramFiles, TheReadmeListsEachWithWhatItHolds) {
  const std::vector<std::string> readme = readme_file_rows();
  std::set<std::string> rows;
  for (const ProgramFile& file : kProgramFiles) {
    rows.insert(readme_row(file));
    EXPECT_NE(std::find(readme.begin(), readme.end(), readme_row(file)), readme.end()) << readme_row(file);
  }
  for (const std::string& row : readme) EXPECT_TRUE(rows.contains(row)) << "only in README.md: " << row;
}

}  // namespace
}  // namespace wick
