#include "plugin/wasm_module_info.h"

#include <cstring>

namespace wick {

namespace {

constexpr std::uint8_t kTypeSection = 1, kImportSection = 2, kFunctionSection = 3, kTableSection = 4,
                       kMemorySection = 5, kExportSection = 7;

// A bounds-checked cursor over module bytes; `ok` turns false on the first
// read past the end or malformed encoding, and every later read fails too.
class Cursor {
 public:
  Cursor(const std::uint8_t* p, std::size_t n) : p_(p), end_(p + n) {}

  bool ok() const { return ok_; }
  bool at_end() const { return p_ >= end_; }
  std::size_t offset_from(const std::uint8_t* base) const { return static_cast<std::size_t>(p_ - base); }
  const std::uint8_t* pos() const { return p_; }

  std::uint8_t byte() {
    if (!ok_ || p_ >= end_) return fail();
    return *p_++;
  }

  std::uint64_t leb(unsigned max_bits) {
    std::uint64_t result = 0;
    for (unsigned shift = 0; shift < max_bits + 7; shift += 7) {
      std::uint8_t b = byte();
      if (!ok_) return 0;
      result |= static_cast<std::uint64_t>(b & 0x7f) << shift;
      if ((b & 0x80) == 0) return result;
    }
    return fail();
  }

  std::uint32_t u32() { return static_cast<std::uint32_t>(leb(32)); }

  std::string name() {
    std::uint32_t n = u32();
    if (!ok_ || static_cast<std::size_t>(end_ - p_) < n) return fail(), std::string();
    std::string s(reinterpret_cast<const char*>(p_), n);
    p_ += n;
    return s;
  }

  void skip(std::size_t n) {
    if (!ok_ || static_cast<std::size_t>(end_ - p_) < n) {
      fail();
      return;
    }
    p_ += n;
  }

  struct Limits {
    std::uint8_t flags;
    std::uint64_t min;
    std::optional<std::uint64_t> max;
  };

  Limits limits() {
    Limits l{};
    l.flags = byte();
    l.min = leb(64);
    if (l.flags & 1) l.max = leb(64);
    return l;
  }

 private:
  std::uint8_t fail() {
    ok_ = false;
    return 0;
  }

  const std::uint8_t* p_;
  const std::uint8_t* end_;
  bool ok_ = true;
};

struct Section {
  std::uint8_t id;
  std::size_t start;  // offset of the id byte
  std::size_t body;   // offset of the contents
  std::size_t size;   // size of the contents
};

bool split_sections(std::span<const std::uint8_t> bytes, std::vector<Section>& out) {
  static constexpr std::uint8_t kHeader[] = {0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00};
  if (bytes.size() < sizeof kHeader || std::memcmp(bytes.data(), kHeader, sizeof kHeader) != 0) return false;
  Cursor c(bytes.data() + 8, bytes.size() - 8);
  while (c.ok() && !c.at_end()) {
    Section s{};
    s.start = c.offset_from(bytes.data());
    s.id = c.byte();
    s.size = c.u32();
    s.body = c.offset_from(bytes.data());
    c.skip(s.size);
    if (c.ok()) out.push_back(s);
  }
  return c.ok();
}

void append_leb(std::vector<std::uint8_t>& out, std::uint64_t v) {
  do {
    std::uint8_t b = v & 0x7f;
    v >>= 7;
    if (v != 0) b |= 0x80;
    out.push_back(b);
  } while (v != 0);
}

bool skip_table_type(Cursor& c) {
  c.byte();  // reference type
  c.limits();
  return c.ok();
}

}  // namespace

Result<WasmModuleInfo> read_wasm_module_info(std::span<const std::uint8_t> bytes) {
  std::vector<Section> sections;
  if (!split_sections(bytes, sections)) return Error("malformed module");
  WasmModuleInfo info;
  std::vector<WasmFuncType> types;
  std::vector<std::uint32_t> func_types;  // type index of every function, imported first
  std::optional<std::uint32_t> start_func;
  for (const Section& s : sections) {
    Cursor c(bytes.data() + s.body, s.size);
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
              if (info.memory_count == 0) info.memory_min_pages = l.min;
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
          if (info.memory_count == 0) info.memory_min_pages = l.min;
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

std::optional<std::vector<std::uint8_t>> cap_memory_maximum(std::span<const std::uint8_t> bytes,
                                                            std::uint64_t max_pages) {
  std::vector<Section> sections;
  if (!split_sections(bytes, sections)) return std::nullopt;
  for (const Section& s : sections) {
    if (s.id != kMemorySection) continue;
    Cursor c(bytes.data() + s.body, s.size);
    std::vector<std::uint8_t> body;
    bool changed = false;
    std::uint32_t n = c.u32();
    append_leb(body, n);
    for (; c.ok() && n > 0; --n) {
      auto l = c.limits();
      std::uint8_t flags = l.flags;
      std::optional<std::uint64_t> max = l.max;
      if (l.min <= max_pages && (!max || *max > max_pages)) {
        max = max_pages;
        flags |= 1;
        changed = true;
      }
      body.push_back(flags);
      append_leb(body, l.min);
      if (flags & 1) append_leb(body, *max);
    }
    if (!c.ok() || !c.at_end() || !changed) return std::nullopt;
    std::vector<std::uint8_t> out(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(s.start));
    out.push_back(kMemorySection);
    append_leb(out, body.size());
    out.insert(out.end(), body.begin(), body.end());
    out.insert(out.end(), bytes.begin() + static_cast<std::ptrdiff_t>(s.body + s.size), bytes.end());
    return out;
  }
  return std::nullopt;
}

}  // namespace wick
