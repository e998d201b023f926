#include "workcopy/testing/update_warnings.h"

#include <filesystem>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace wick::testing {
namespace {

bool is_without_link_warning(const std::string& line) {
  return line.find(" is on a file system that can neither link files nor rename one without replacing another: ") !=
         std::string::npos;
}

// The warning of a file switched by a copy after a look, where it names
// a file at the top of a working copy: where `.glimmerwick` is a mount of
// its own, no rename reaches one from the staging directory, and no
// staging directory is made for them. Anywhere else no kind played copies.
bool is_copied_at_top_warning(const std::string& line) {
  constexpr std::string_view kStart = "warning: ";
  const std::size_t end = line.find(" lies where no rename reaches ");
  if (!line.starts_with(kStart) || end == std::string::npos) return false;
  const std::filesystem::path file = line.substr(kStart.size(), end - kStart.size());
  return std::filesystem::is_directory(file.parent_path() / ".glimmerwick");
}

bool is_left_stage_note(const std::string& line) {
  return line.starts_with("note: ") && line.find(" is left in place, with ") != std::string::npos;
}

}  // namespace

NoteSink no_warning_expected() {
  return [](const std::string& line) { ADD_FAILURE() << "an update warned: " << line; };
}

NoteSink without_link_warning_allowed() {
  return [](const std::string& line) {
    EXPECT_TRUE(is_without_link_warning(line) || is_copied_at_top_warning(line)) << "an update warned: " << line;
  };
}

NoteSink notes_of_any_file_system_allowed() {
  return [](const std::string& line) {
    EXPECT_TRUE(is_without_link_warning(line) || is_copied_at_top_warning(line) || is_left_stage_note(line))
        << "an update warned: " << line;
  };
}

}  // namespace wick::testing
