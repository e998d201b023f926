#include "plugin/wasm_module_info.h"

#include "plugin/wasm_binary.h"

namespace wick {

namespace {

constexpr std::uint8_t kTypeSection = 1, kImportSection = 2, kFunctionSection = 3, kTableSection = 4,
                       kMemorySection = 5, kExportSection = 7;

bool skip_table_type(WasmCursor& c) {
  c.byte();  // reference type
  c.limits();
  return c.ok();
}

}  // namespace

Result<WasmModuleInfo> read_wasm_module_info(std::span<const std::uint8_t> bytes) {
  const auto sections = split_wasm_sections(bytes);
  if (!sections) return Error("malformed module");
  WasmModuleInfo info;
  std::vector<WasmFuncType> types;
  std::vector<std::uint32_t> func_types;  // type index of every function, imported first
  std::optional<std::uint32_t> start_func;
  for (const WasmSection& s : *sections) {
    WasmCursor c(s.body);
    switch (s.id) {
      case kTypeSection: {
        for (std::uint32_t n = c.u32(); c.ok() && n > 0; --n) {
          if (c.byte() != 0x60) return Error("malformed type section");
          WasmFuncType t;
          for (std::uint32_t k = c.u32(); c.ok() && k > 0; --k) t.params.push_back(c.byte());
          for (std::uint32_t k = c.u32(); c.ok() && k > 0; --k) t.results.push_back(c.byte());
          types.push_back(std::move(t));
        }
        break;
      }
      case kImportSection: {
        for (std::uint32_t n = c.u32(); c.ok() && n > 0; --n) {
          WasmImport imp;
          imp.module = c.name();
          imp.name = c.name();
          imp.kind = static_cast<WasmExternKind>(c.byte());
          switch (imp.kind) {
            case WasmExternKind::Func: {
              std::uint32_t ti = c.u32();
              if (ti >= types.size()) return Error("import of an unknown type");
              imp.type = types[ti];
              func_types.push_back(ti);
              break;
            }
            case WasmExternKind::Table:
              skip_table_type(c);
              ++info.table_count;
              break;
            case WasmExternKind::Memory: {
              auto l = c.limits();
              if (info.memory_count == 0) {
                info.memory_min_pages = l.min;
                info.memory_max_pages = l.max;
              }
              ++info.memory_count;
              break;
            }
            case WasmExternKind::Global:
              c.byte();
              c.byte();
              break;
            case WasmExternKind::Tag:
              c.byte();
              c.u32();
              break;
            default:
              return Error("malformed import section");
          }
          info.imports.push_back(std::move(imp));
        }
        break;
      }
      case kFunctionSection:
        for (std::uint32_t n = c.u32(); c.ok() && n > 0; --n) func_types.push_back(c.u32());
        break;
      case kTableSection:
        for (std::uint32_t n = c.u32(); c.ok() && n > 0; --n) {
          skip_table_type(c);
          ++info.table_count;
        }
        break;
      case kMemorySection:
        for (std::uint32_t n = c.u32(); c.ok() && n > 0; --n) {
          auto l = c.limits();
          if (info.memory_count == 0) {
            info.memory_min_pages = l.min;
            info.memory_max_pages = l.max;
          }
          ++info.memory_count;
        }
        break;
      case kExportSection:
        for (std::uint32_t n = c.u32(); c.ok() && n > 0; --n) {
          std::string name = c.name();
          auto kind = static_cast<WasmExternKind>(c.byte());
          std::uint32_t index = c.u32();
          if (name != "_start") continue;
          info.has_start_export = true;
          if (kind == WasmExternKind::Func) start_func = index;
        }
        break;
      default:
        break;
    }
    if (!c.ok()) return Error("malformed module");
  }
  if (start_func) {
    if (*start_func >= func_types.size() || func_types[*start_func] >= types.size()) {
      return Error("malformed module");
    }
    info.start_type = types[func_types[*start_func]];
  }
  return info;
}

namespace {

void append_name(std::vector<std::uint8_t>& out, std::string_view name) {
  append_uleb(out, name.size());
  out.insert(out.end(), name.begin(), name.end());
}

// A memory's limits: flags, minimum, and the maximum where flag 1 says so.
void append_limits(std::vector<std::uint8_t>& out, std::uint8_t flags, std::uint64_t min,
                   std::optional<std::uint64_t> max) {
  out.push_back(flags);
  append_uleb(out, min);
  if (flags & 1) append_uleb(out, *max);
}

void append_section(std::vector<std::uint8_t>& out, std::uint8_t id, const std::vector<std::uint8_t>& body) {
  out.push_back(id);
  append_uleb(out, body.size());
  out.insert(out.end(), body.begin(), body.end());
}

}  // namespace

std::optional<std::vector<std::uint8_t>> cap_memory_maximum(std::span<const std::uint8_t> bytes,
                                                            std::uint64_t max_pages) {
  const auto sections = split_wasm_sections(bytes);
  if (!sections) return std::nullopt;
  for (const WasmSection& s : *sections) {
    if (s.id != kMemorySection) continue;
    WasmCursor c(s.body);
    std::vector<std::uint8_t> body;
    bool changed = false;
    std::uint32_t n = c.u32();
    append_uleb(body, n);
    for (; c.ok() && n > 0; --n) {
      auto l = c.limits();
      std::uint8_t flags = l.flags;
      std::optional<std::uint64_t> max = l.max;
      if (l.min <= max_pages && (!max || *max > max_pages)) {
        max = max_pages;
        flags |= 1;
        changed = true;
      }
      append_limits(body, flags, l.min, max);
    }
    if (!c.ok() || !c.at_end() || !changed) return std::nullopt;
    std::vector<std::uint8_t> out(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(s.start));
    append_section(out, kMemorySection, body);
    out.insert(out.end(), s.body.data() + s.body.size(), bytes.data() + bytes.size());
    return out;
  }
  return std::nullopt;
}

std::optional<std::vector<std::uint8_t>> import_memory(std::span<const std::uint8_t> bytes) {
  const auto sections = split_wasm_sections(bytes);
  if (!sections) return std::nullopt;
  // The defined memory's limits; none gives a memory of no pages.
  std::uint8_t flags = 1;
  std::uint64_t min = 0;
  std::optional<std::uint64_t> max = 0;
  const WasmSection* imports = nullptr;
  for (const WasmSection& s : *sections) {
    WasmCursor c(s.body);
    if (s.id == kImportSection) {
      imports = &s;
      for (std::uint32_t n = c.u32(); c.ok() && n > 0; --n) {
        c.name();
        c.name();
        switch (static_cast<WasmExternKind>(c.byte())) {
          case WasmExternKind::Func:
            c.u32();
            break;
          case WasmExternKind::Table:
            skip_table_type(c);
            break;
          case WasmExternKind::Memory:
            return std::nullopt;
          case WasmExternKind::Global:
            c.byte();
            c.byte();
            break;
          case WasmExternKind::Tag:
            c.byte();
            c.u32();
            break;
          default:
            return std::nullopt;
        }
      }
      if (!c.ok()) return std::nullopt;
    } else if (s.id == kMemorySection) {
      if (c.u32() != 1) return std::nullopt;
      const auto l = c.limits();
      if (!c.ok() || !c.at_end() || (l.flags & ~1u) != 0) return std::nullopt;
      flags = l.flags;
      min = l.min;
      max = l.max;
    }
  }
  std::vector<std::uint8_t> entry;
  append_name(entry, kHostMemoryModule);
  append_name(entry, kHostMemoryName);
  entry.push_back(static_cast<std::uint8_t>(WasmExternKind::Memory));
  append_limits(entry, flags, min, max);

  std::vector<std::uint8_t> out(bytes.begin(), bytes.begin() + 8);
  bool imported = false;
  auto add_import_section = [&] {
    std::vector<std::uint8_t> body;
    append_uleb(body, 1);
    body.insert(body.end(), entry.begin(), entry.end());
    append_section(out, kImportSection, body);
    imported = true;
  };
  for (const WasmSection& s : *sections) {
    const std::size_t end = static_cast<std::size_t>(s.body.data() + s.body.size() - bytes.data());
    if (s.id == kImportSection) {
      WasmCursor c(s.body);
      const std::uint32_t n = c.u32();
      std::vector<std::uint8_t> body;
      append_uleb(body, std::uint64_t{n} + 1);
      body.insert(body.end(), s.body.data() + (s.body.size() - c.remaining()), s.body.data() + s.body.size());
      body.insert(body.end(), entry.begin(), entry.end());
      append_section(out, kImportSection, body);
      imported = true;
      continue;
    }
    // Without an import section, one goes before the first section that
    // must follow it.
    if (!imports && !imported && s.id != 0 && s.id != kTypeSection) add_import_section();
    if (s.id == kMemorySection) continue;
    out.insert(out.end(), bytes.begin() + static_cast<std::ptrdiff_t>(s.start),
               bytes.begin() + static_cast<std::ptrdiff_t>(end));
  }
  if (!imported) add_import_section();
  return out;
}

}  // namespace wick
