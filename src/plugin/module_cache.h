// The compiled-module cache of a runtime: prepared modules in memory (first
// in, first out) and compiled-module files on disk that later commands load
// instead of compiling again.
//
// A compiled file "{id}-{compatibility hash:016x}.cwasm" holds a header
// (magic, format version, engine build id, module SHA-256, payload kind,
// payload SHA-256, payload length, signature) and the engine's own
// serialised compiled module (or, should the engine give none, the prepared
// module bytes). The signature, made with the directory's key
// (plugin/cache_key.h) over the header and the compatibility hash, ties the
// code to the checked module bytes it was compiled from. Every load checks
// the header, the signature and the payload's digest before the engine sees
// the payload; a file that fails is compiled again and replaced. Module
// bytes past the runtime's `module_bytes` are refused before compiling.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <variant>
#include <vector>

#include "core/error.h"
#include "plugin/module_id.h"
#include "plugin/plugin_runtime.h"
#include "plugin/prepared_module.h"

namespace wick {

// How a run names its module: its bytes (borrowed), or an id already loaded.
struct ModuleRef {
  std::variant<std::span<const std::uint8_t>, ModuleId> value;

  static ModuleRef bytes(std::span<const std::uint8_t> b) { return {b}; }
  static ModuleRef id(const ModuleId& i) { return {i}; }
};

// Whether the runtime's module map holds `id` (read lock).
bool lookup_cached_module(const PluginRuntime& runtime, const ModuleId& id);

// Makes sure the module is in the map: from memory, else from its compiled
// file, else compiled (and its file written).
Result<ModuleId> load_or_compile_module(PluginRuntime& runtime, std::span<const std::uint8_t> bytes);

Result<std::shared_ptr<const PreparedModule>> get_module(PluginRuntime& runtime, const ModuleRef& ref);

// The 64-bit key of everything that changes a prepared module (file format,
// engine version, memory cap, fuel instrumentation).
std::uint64_t compatibility_hash(const PluginLimits& limits);

// "{dir}/{hex id}-{hash:016x}.cwasm".
std::filesystem::path compiled_module_path(const std::filesystem::path& dir, const ModuleId& id, std::uint64_t hash);

}  // namespace wick
