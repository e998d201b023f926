/*
 * Decodes and encodes WebAssembly's binary numbers and cuts a module into sections. WasmCursor's
 * reads share one failure flag, so split_wasm_sections can read a whole section header and test ok
 * afterwards. The sections are views into the input bytes, which must outlive them.
 */
#include "plugin/wasm_binary.h"

#include <cstring>

namespace wick {

std::uint8_t WasmCursor::byte() {
  if (!ok_ || p_ >= end_) {
    ok_ = false;
    return 0;
  }
  return *p_++;
}

std::uint64_t WasmCursor::uleb() {
  std::uint64_t v = 0;
  // Ten groups of 7 bits cover 64 bits; a tenth byte that still has its continuation bit fails the
  // cursor.
  for (unsigned shift = 0; shift < 70; shift += 7) {
    const std::uint8_t b = byte();
    if (!ok_) return 0;
    v |= static_cast<std::uint64_t>(b & 0x7f) << shift;
    if (!(b & 0x80)) return v;
  }
  ok_ = false;
  return 0;
}

std::string WasmCursor::name() {
  const std::uint32_t n = u32();
  if (!ok_ || static_cast<std::size_t>(end_ - p_) < n) {
    ok_ = false;
    return {};
  }
  std::string s(reinterpret_cast<const char*>(p_), n);
  p_ += n;
  return s;
}

void WasmCursor::skip(std::size_t n) {
  if (!ok_ || static_cast<std::size_t>(end_ - p_) < n) {
    ok_ = false;
    return;
  }
  p_ += n;
}

WasmCursor::Limits WasmCursor::limits() {
  Limits l;
  l.flags = byte();
  l.min = uleb();
  if (l.flags & 1) l.max = uleb();
  return l;
}

// Zero still yields one byte, thanks to the do loop. 300 becomes ac 02.
void append_uleb(std::vector<std::uint8_t>& out, std::uint64_t v) {
  do {
    std::uint8_t b = v & 0x7f;
    v >>= 7;
    if (v != 0) b |= 0x80;
    out.push_back(b);
  } while (v != 0);
}

void append_sleb(std::vector<std::uint8_t>& out, std::int64_t v) {
  for (;;) {
    std::uint8_t b = v & 0x7f;
    v >>= 7;
    // Stops once bit 6 of the last byte matches the sign: -1 is 7f, but 64 needs c0 00.
    const bool done = (v == 0 && !(b & 0x40)) || (v == -1 && (b & 0x40));
    if (!done) b |= 0x80;
    out.push_back(b);
    if (done) return;
  }
}

std::optional<std::vector<WasmSection>> split_wasm_sections(std::span<const std::uint8_t> bytes) {
  static constexpr std::uint8_t kHeader[] = {0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00};
  if (bytes.size() < sizeof kHeader || std::memcmp(bytes.data(), kHeader, sizeof kHeader) != 0) return std::nullopt;
  std::vector<WasmSection> out;
  WasmCursor c(bytes.subspan(sizeof kHeader));
  while (c.ok() && !c.at_end()) {
    WasmSection s{};
    s.start = static_cast<std::size_t>(c.pos() - bytes.data());
    s.id = c.byte();
    const std::uint32_t size = c.u32();
    const std::uint8_t* body = c.pos();
    c.skip(size);
    s.body = {body, size};
    if (c.ok()) out.push_back(s);
  }
  if (!c.ok()) return std::nullopt;
  return out;
}

}  // namespace wick
