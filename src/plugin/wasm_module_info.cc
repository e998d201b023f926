#include "plugin/wasm_module_info.h"

#include <algorithm>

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

// One entry of an import section, with what the host reads of its type.
struct ImportEntry {
  std::string module;
  std::string name;
  WasmExternKind kind = WasmExternKind::Func;
  std::uint32_t type_index = 0;  // a function's
  WasmCursor::Limits limits;     // a memory's
};

// Reads the entries of an import section's body in order and hands each to
// `visit`, which may end the walk with its own error. With `whole`, bytes
// past the last entry are refused too.
template <class Visit>
Status walk_imports(std::span<const std::uint8_t> body, Visit&& visit, bool whole = false) {
  WasmCursor c(body);
  for (std::uint32_t n = c.u32(); c.ok() && n > 0; --n) {
    ImportEntry entry;
    entry.module = c.name();
    entry.name = c.name();
    entry.kind = static_cast<WasmExternKind>(c.byte());
    switch (entry.kind) {
      case WasmExternKind::Func:
        entry.type_index = c.u32();
        break;
      case WasmExternKind::Table:
        skip_table_type(c);
        break;
      case WasmExternKind::Memory:
        entry.limits = c.limits();
        break;
      case WasmExternKind::Global:
        c.byte();  // value type
        c.byte();  // mutability
        break;
      case WasmExternKind::Tag:
        c.byte();  // attribute
        c.u32();   // type index
        break;
      default:
        return Error("malformed import section");
    }
    if (!c.ok()) break;
    WICK_TRY(visit(std::move(entry)));
  }
  if (!c.ok()) return Error("malformed module");
  if (whole && !c.at_end()) return Error("malformed import section");
  return {};
}

void note_memory(WasmModuleInfo& info, const WasmCursor::Limits& limits) {
  if (info.memory_count == 0) {
    info.memory_min_pages = limits.min;
    info.memory_max_pages = limits.max;
  }
  ++info.memory_count;
}

// The import section's part of the module's info; function imports add
// their type index to `func_types`.
Status read_imports(std::span<const std::uint8_t> body, const std::vector<WasmFuncType>& types,
                    std::vector<std::uint32_t>& func_types, WasmModuleInfo& info) {
  return walk_imports(body, [&](ImportEntry&& entry) -> Status {
    WasmImport imp{std::move(entry.module), std::move(entry.name), entry.kind, {}};
    if (entry.kind == WasmExternKind::Func) {
      if (entry.type_index >= types.size()) return Error("import of an unknown type");
      imp.type = types[entry.type_index];
      func_types.push_back(entry.type_index);
    } else if (entry.kind == WasmExternKind::Table) {
      ++info.table_count;
    } else if (entry.kind == WasmExternKind::Memory) {
      note_memory(info, entry.limits);
    }
    info.imports.push_back(std::move(imp));
    return {};
  });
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
      case kImportSection:
        WICK_TRY(read_imports(s.body, types, func_types, info));
        break;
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
        for (std::uint32_t n = c.u32(); c.ok() && n > 0; --n) note_memory(info, c.limits());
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

namespace {

// The limits of the memory a module imports instead of its own: the defined
// memory's, or no pages when it defines none. nullopt when it cannot be
// read, imports a memory already or defines one the host does not make.
std::optional<WasmCursor::Limits> host_memory_limits(const std::vector<WasmSection>& sections) {
  WasmCursor::Limits limits{1, 0, 0};
  bool defined = false;
  bool imported = false;
  for (const WasmSection& s : sections) {
    if (s.id == kImportSection) {
      // The host's import goes into the one import section.
      if (imported) return std::nullopt;
      imported = true;
      // The host's import goes after the last entry, where bytes the walk
      // did not read would be taken for an entry.
      const Status walked = walk_imports(
          s.body,
          [](const ImportEntry& entry) -> Status {
            if (entry.kind == WasmExternKind::Memory) return Error("imports a memory");
            return {};
          },
          true);
      if (!walked.ok()) return std::nullopt;
    } else if (s.id == kMemorySection) {
      // Memories in two sections are several memories too.
      if (defined) return std::nullopt;
      defined = true;
      WasmCursor c(s.body);
      if (c.u32() != 1) return std::nullopt;
      limits = c.limits();
      if (!c.ok() || !c.at_end() || (limits.flags & ~1u) != 0) return std::nullopt;
    }
  }
  return limits;
}

std::vector<std::uint8_t> host_memory_import(const WasmCursor::Limits& limits) {
  std::vector<std::uint8_t> entry;
  append_name(entry, kHostMemoryModule);
  append_name(entry, kHostMemoryName);
  entry.push_back(static_cast<std::uint8_t>(WasmExternKind::Memory));
  append_limits(entry, limits.flags, limits.min, limits.max);
  return entry;
}

// An import section holding the entries of `imports` (when there is one)
// and then `entry`.
void append_import_section(std::vector<std::uint8_t>& out, const WasmSection* imports,
                           const std::vector<std::uint8_t>& entry) {
  std::uint64_t count = 1;
  std::span<const std::uint8_t> entries;
  if (imports != nullptr) {
    WasmCursor c(imports->body);
    count += c.u32();
    entries = imports->body.subspan(imports->body.size() - c.remaining());
  }
  std::vector<std::uint8_t> body;
  append_uleb(body, count);
  body.insert(body.end(), entries.begin(), entries.end());
  body.insert(body.end(), entry.begin(), entry.end());
  append_section(out, kImportSection, body);
}

}  // namespace

std::optional<std::vector<std::uint8_t>> import_memory(std::span<const std::uint8_t> bytes) {
  const auto sections = split_wasm_sections(bytes);
  if (!sections) return std::nullopt;
  const std::optional<WasmCursor::Limits> limits = host_memory_limits(*sections);
  if (!limits) return std::nullopt;
  const std::vector<std::uint8_t> entry = host_memory_import(*limits);
  const auto found = std::ranges::find(*sections, kImportSection, &WasmSection::id);
  const WasmSection* imports = found == sections->end() ? nullptr : &*found;

  std::vector<std::uint8_t> out(bytes.begin(), bytes.begin() + 8);
  bool imported = false;
  for (const WasmSection& s : *sections) {
    // The import section in its place; without one, a new one goes before
    // the first section that must follow it.
    if (&s == imports || (!imports && !imported && s.id != 0 && s.id != kTypeSection)) {
      append_import_section(out, imports, entry);
      imported = true;
    }
    if (&s == imports || s.id == kMemorySection) continue;
    const std::size_t end = static_cast<std::size_t>(s.body.data() + s.body.size() - bytes.data());
    out.insert(out.end(), bytes.begin() + static_cast<std::ptrdiff_t>(s.start),
               bytes.begin() + static_cast<std::ptrdiff_t>(end));
  }
  if (!imported) append_import_section(out, nullptr, entry);
  return out;
}

}  // namespace wick
