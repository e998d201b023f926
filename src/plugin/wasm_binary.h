// Reading and writing the WebAssembly binary format: a bounds-checked cursor,
// LEB128 numbers and the module's section list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace wick {

// A cursor over module bytes; `ok` turns false on the first read past the
// end or malformed number, and every later read fails too.
class WasmCursor {
 public:
  WasmCursor(const std::uint8_t* p, std::size_t n) : p_(p), end_(p + n) {}
  explicit WasmCursor(std::span<const std::uint8_t> bytes) : WasmCursor(bytes.data(), bytes.size()) {}

  bool ok() const { return ok_; }
  bool at_end() const { return p_ >= end_; }
  std::size_t remaining() const { return p_ < end_ ? static_cast<std::size_t>(end_ - p_) : 0; }
  const std::uint8_t* pos() const { return p_; }

  std::uint8_t byte();
  std::uint64_t uleb();
  std::uint32_t u32() { return static_cast<std::uint32_t>(uleb()); }
  // A signed number; only its length matters to the callers.
  void skip_sleb() { uleb(); }
  std::string name();
  void skip(std::size_t n);

  struct Limits {
    std::uint8_t flags = 0;
    std::uint64_t min = 0;
    std::optional<std::uint64_t> max;
  };
  Limits limits();

  void fail() { ok_ = false; }

 private:
  const std::uint8_t* p_;
  const std::uint8_t* end_;
  bool ok_ = true;
};

void append_uleb(std::vector<std::uint8_t>& out, std::uint64_t v);
void append_sleb(std::vector<std::uint8_t>& out, std::int64_t v);

struct WasmSection {
  std::uint8_t id;
  std::size_t start;  // offset of the id byte in the module
  std::span<const std::uint8_t> body;
};

// The sections of a module after its 8-byte header; nullopt when the header
// or a section size is wrong.
std::optional<std::vector<WasmSection>> split_wasm_sections(std::span<const std::uint8_t> bytes);

}  // namespace wick
