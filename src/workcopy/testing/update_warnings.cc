#include "workcopy/testing/update_warnings.h"

#include <string>

#include <gtest/gtest.h>

namespace wick::testing {

NoteSink no_warning_expected() {
  return [](const std::string& line) { ADD_FAILURE() << "an update warned: " << line; };
}

NoteSink without_link_warning_allowed() {
  return [](const std::string& line) {
    EXPECT_NE(line.find(" is on a file system that can neither link files nor rename one without replacing "
                        "another: "),
              std::string::npos)
        << "an update warned: " << line;
  };
}

}  // namespace wick::testing
