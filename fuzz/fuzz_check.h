// What fuzz targets share: the input as text, and a check that stops the
// run with a message when a property of the parser does not hold.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace wick::fuzz {

inline std::string_view input_text(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

[[noreturn]] inline void property_failed(const char* what, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: property failed: %s\n", file, line, what);
  std::abort();
}

}  // namespace wick::fuzz

#define FUZZ_CHECK(cond) ((cond) ? (void)0 : ::wick::fuzz::property_failed(#cond, __FILE__, __LINE__))
