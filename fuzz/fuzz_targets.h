// The fuzz targets the replay program knows, by name (the table is made by
// the build, from the list in fuzz/CMakeLists.txt).
#pragma once

#include <cstddef>
#include <cstdint>

struct FuzzTarget {
  const char* name;
  int (*run)(const std::uint8_t* data, std::size_t size);
};

extern const FuzzTarget kFuzzTargets[];
extern const std::size_t kFuzzTargetCount;
