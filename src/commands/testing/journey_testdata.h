// The journey family's test inputs, read from src/commands/journey/testdata.
#pragma once

#include <filesystem>
#include <string>

#include "core/testing/temp_dir.h"

namespace wick {

inline std::string journey_testdata(const std::string& name) {
  return read_test_file(std::filesystem::path(WICK_SOURCE_DIR) / "src/commands/journey/testdata" / name);
}

}  // namespace wick
