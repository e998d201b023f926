#include "workcopy/testing/update_warnings.h"

#include <string>

#include <gtest/gtest.h>

namespace wick::testing {
namespace {

bool is_without_link_warning(const std::string& line) {
  return line.find(" is on a file system that can neither link files nor rename one without replacing another: ") !=
         std::string::npos;
}

bool is_left_stage_note(const std::string& line) {
  return line.starts_with("note: ") && line.find(" is left in place, with ") != std::string::npos;
}

}  // namespace

NoteSink no_warning_expected() {
  return [](const std::string& line) { ADD_FAILURE() << "an update warned: " << line; };
}

NoteSink without_link_warning_allowed() {
  return [](const std::string& line) { EXPECT_TRUE(is_without_link_warning(line)) << "an update warned: " << line; };
}

NoteSink notes_of_any_file_system_allowed() {
  return [](const std::string& line) {
    EXPECT_TRUE(is_without_link_warning(line) || is_left_stage_note(line)) << "an update warned: " << line;
  };
}

}  // namespace wick::testing
