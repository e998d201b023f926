// A small reader of a WebAssembly module's sections: what the host checks
// before and while instantiating (imports, the `_start` export, memories and
// tables), and the rewrite that caps a module's memory maximum.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"

namespace wick {

// Value types by their binary code (0x7f i32, 0x7e i64, ...).
struct WasmFuncType {
  std::vector<std::uint8_t> params;
  std::vector<std::uint8_t> results;

  friend bool operator==(const WasmFuncType&, const WasmFuncType&) = default;
};

enum class WasmExternKind : std::uint8_t { Func = 0, Table = 1, Memory = 2, Global = 3, Tag = 4 };

struct WasmImport {
  std::string module;
  std::string name;
  WasmExternKind kind = WasmExternKind::Func;
  WasmFuncType type;  // for functions
};

struct WasmModuleInfo {
  std::vector<WasmImport> imports;
  // The type of the function exported as "_start"; absent when there is no
  // such export or it is not a function.
  std::optional<WasmFuncType> start_type;
  bool has_start_export = false;
  std::uint32_t memory_count = 0;  // imported and defined
  std::uint32_t table_count = 0;   // imported and defined
  // The declared minimum and maximum of the first memory, in 64 KiB pages.
  std::optional<std::uint64_t> memory_min_pages;
  std::optional<std::uint64_t> memory_max_pages;
};

// Where a prepared module takes its memory from: the host makes it for each
// run with the run's limits, so that they hold whatever code is run.
inline constexpr std::string_view kHostMemoryModule = "wick";
inline constexpr std::string_view kHostMemoryName = "memory";

// Reads the sections the host needs. Fails on a malformed module (the
// engine, which validates first, gives the message users see).
Result<WasmModuleInfo> read_wasm_module_info(std::span<const std::uint8_t> bytes);

// A copy of the module whose defined memories may grow to at most
// `max_pages`: a higher or missing maximum is lowered to it, never below the
// declared minimum. nullopt when nothing needs changing or the module cannot
// be read.
std::optional<std::vector<std::uint8_t>> cap_memory_maximum(std::span<const std::uint8_t> bytes,
                                                            std::uint64_t max_pages);

// A copy of the module whose memory is imported as
// `kHostMemoryModule`::`kHostMemoryName` instead of defined, with the
// defined memory's limits; a module without memory imports one of no
// pages. nullopt when the module cannot be read, imports a memory already
// or defines one the host does not make (shared, 64-bit, several).
std::optional<std::vector<std::uint8_t>> import_memory(std::span<const std::uint8_t> bytes);

}  // namespace wick
