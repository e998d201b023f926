// The limits a plug-in runtime enforces on every run.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>

namespace wick {

// The size of one WebAssembly memory page.
inline constexpr std::uint64_t kPageBytes = 65'536;

struct PluginLimits {
  // Instruction budget of each run; absent means no fuel accounting.
  std::optional<std::uint64_t> fuel;
  // Longest wall time of one run.
  std::chrono::nanoseconds time_limit = std::chrono::seconds(5);
  // Largest size a run's linear memory may grow to.
  std::size_t memory_bytes = 536'870'912;
  // Capacity of a run's standard-output pipe.
  std::size_t stdout_bytes = 33'554'432;
  // Largest module accepted for compiling: compiling runs before the time
  // limit starts and takes time and memory in proportion to the module.
  std::size_t module_bytes = std::size_t{64} << 20;
  // Largest request accepted.
  std::size_t request_bytes = 33'554'432;
  // Prepared modules kept in memory; 0 counts as 1.
  std::size_t cached_modules = 8;
  // Directory of compiled-module files; absent means no disk cache.
  std::optional<std::filesystem::path> module_cache_dir;
};

// The most whole pages a run's memory may hold.
inline std::uint64_t memory_limit_pages(const PluginLimits& limits) { return limits.memory_bytes / kPageBytes; }

// The limits both plug-in commands run with, caching compiled modules in
// `module_cache_dir` (the program's cache directory / "wasm" / "compiled").
inline PluginLimits command_plugin_limits(std::filesystem::path module_cache_dir) {
  PluginLimits limits;
  limits.module_cache_dir = std::move(module_cache_dir);
  return limits;
}

}  // namespace wick
