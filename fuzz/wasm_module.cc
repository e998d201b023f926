// WebAssembly modules as the plug-in host reads and rewrites them before the
// engine sees them, in the host's order (cap the memory, count fuel, take
// the memory from the host): reading never crashes, and each rewrite of a
// readable module reads again with the same imports, start type, tables and
// memory, the last with its memory imported from the host.
#include <algorithm>
#include <optional>
#include <span>
#include <vector>

#include "fuzz_check.h"
#include "plugin/wasm_fuel.h"
#include "plugin/wasm_module_info.h"

namespace {

bool same_import(const wick::WasmImport& a, const wick::WasmImport& b) {
  return a.module == b.module && a.name == b.name && a.kind == b.kind && a.type == b.type;
}

// What a rewrite that only adds code or lowers a maximum keeps.
void check_kept(const wick::WasmModuleInfo& before, const wick::WasmModuleInfo& after) {
  FUZZ_CHECK(after.imports.size() == before.imports.size());
  for (std::size_t i = 0; i < before.imports.size(); ++i) FUZZ_CHECK(same_import(after.imports[i], before.imports[i]));
  FUZZ_CHECK(after.start_type == before.start_type);
  FUZZ_CHECK(after.has_start_export == before.has_start_export);
  FUZZ_CHECK(after.table_count == before.table_count);
  FUZZ_CHECK(after.memory_count == before.memory_count);
  FUZZ_CHECK(after.memory_min_pages == before.memory_min_pages);
}

// The memory moved to the host: one more import, the last, with the
// memory's limits (no pages when it had none); the rest as before.
void check_imported(const wick::WasmModuleInfo& before, const wick::WasmModuleInfo& after) {
  FUZZ_CHECK(before.memory_count <= 1);
  FUZZ_CHECK(after.imports.size() == before.imports.size() + 1);
  for (std::size_t i = 0; i < before.imports.size(); ++i) FUZZ_CHECK(same_import(after.imports[i], before.imports[i]));
  const wick::WasmImport& memory = after.imports.back();
  FUZZ_CHECK(memory.module == wick::kHostMemoryModule && memory.name == wick::kHostMemoryName);
  FUZZ_CHECK(memory.kind == wick::WasmExternKind::Memory);
  FUZZ_CHECK(after.memory_count == 1);
  FUZZ_CHECK(after.memory_min_pages == before.memory_min_pages.value_or(0));
  FUZZ_CHECK(after.memory_max_pages == (before.memory_count ? before.memory_max_pages : 0));
  FUZZ_CHECK(after.start_type == before.start_type);
  FUZZ_CHECK(after.table_count == before.table_count);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::span<const std::uint8_t> bytes(data, size);
  const auto info = wick::read_wasm_module_info(bytes);
  // The cap reads only the memory section; the engine judges the rest.
  auto capped = wick::cap_memory_maximum(bytes, 16);
  if (!info.ok()) return 0;
  std::vector<std::uint8_t> prepared(bytes.begin(), bytes.end());
  if (capped) {
    const auto capped_info = wick::read_wasm_module_info(*capped);
    FUZZ_CHECK(capped_info.ok());
    check_kept(*info, *capped_info);
    // The limits read are the first memory's: with one memory, defined
    // here, they are the ones the cap lowers.
    const bool imports_memory = std::ranges::any_of(
        info->imports, [](const wick::WasmImport& i) { return i.kind == wick::WasmExternKind::Memory; });
    if (info->memory_count == 1 && !imports_memory) {
      if (info->memory_min_pages > 16) {
        FUZZ_CHECK(capped_info->memory_max_pages == info->memory_max_pages);
      } else {
        FUZZ_CHECK(capped_info->memory_max_pages && *capped_info->memory_max_pages <= 16);
      }
    }
    prepared = std::move(*capped);
  }
  const auto before = wick::read_wasm_module_info(prepared);
  if (auto fueled = wick::instrument_fuel(prepared, 1000)) {
    const auto fueled_info = wick::read_wasm_module_info(*fueled);
    FUZZ_CHECK(fueled_info.ok());
    check_kept(*before, *fueled_info);
    FUZZ_CHECK(fueled_info->memory_max_pages == before->memory_max_pages);
    prepared = std::move(*fueled);
  }
  const auto fueled_info = wick::read_wasm_module_info(prepared);
  if (auto imported = wick::import_memory(prepared)) {
    const auto imported_info = wick::read_wasm_module_info(*imported);
    FUZZ_CHECK(imported_info.ok());
    check_imported(*fueled_info, *imported_info);
  }
  return 0;
}
