// Where the running test program was built, found at run time: the test
// code is compiled once and linked into the test build and the sanitizer
// build alike, so no build directory can be compiled into it.
#pragma once

#include <filesystem>

namespace wick {

// The build directory that holds the running program: the nearest directory
// above it with a CMakeCache.txt. A test fails at once when there is none.
const std::filesystem::path& test_build_tree();

// The wickctl program of that build, the one black-box tests run.
const std::filesystem::path& wickctl_program();

}  // namespace wick
