#include "plugin/wasm_fuel.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace wick {

namespace {

constexpr std::uint8_t kImport = 2, kGlobal = 6, kExport = 7, kCode = 10;

// The order sections must appear in, by id (custom sections anywhere).
int section_rank(std::uint8_t id) {
  static constexpr std::uint8_t kOrder[] = {1, 2, 3, 4, 5, 13, 6, 7, 8, 9, 12, 10, 11};
  for (int i = 0; i < static_cast<int>(sizeof kOrder); ++i) {
    if (kOrder[i] == id) return i;
  }
  return -1;
}

class Reader {
 public:
  Reader(const std::uint8_t* p, std::size_t n) : p_(p), end_(p + n) {}
  bool ok() const { return ok_; }
  bool at_end() const { return p_ >= end_; }
  const std::uint8_t* pos() const { return p_; }

  std::uint8_t byte() {
    if (!ok_ || p_ >= end_) return fail();
    return *p_++;
  }
  std::uint64_t uleb() {
    std::uint64_t v = 0;
    for (unsigned shift = 0; shift < 70; shift += 7) {
      const std::uint8_t b = byte();
      if (!ok_) return 0;
      v |= static_cast<std::uint64_t>(b & 0x7f) << shift;
      if (!(b & 0x80)) return v;
    }
    return fail();
  }
  void sleb() { uleb(); }  // the value is not needed, only its length
  void skip(std::size_t n) {
    if (!ok_ || static_cast<std::size_t>(end_ - p_) < n) {
      fail();
      return;
    }
    p_ += n;
  }
  void memarg() {
    uleb();
    uleb();
  }
  std::uint8_t fail() {
    ok_ = false;
    return 0;
  }

 private:
  const std::uint8_t* p_;
  const std::uint8_t* end_;
  bool ok_ = true;
};

void put_uleb(std::vector<std::uint8_t>& out, std::uint64_t v) {
  do {
    std::uint8_t b = v & 0x7f;
    v >>= 7;
    if (v != 0) b |= 0x80;
    out.push_back(b);
  } while (v != 0);
}

void put_sleb(std::vector<std::uint8_t>& out, std::int64_t v) {
  for (;;) {
    std::uint8_t b = v & 0x7f;
    v >>= 7;
    const bool done = (v == 0 && !(b & 0x40)) || (v == -1 && (b & 0x40));
    if (!done) b |= 0x80;
    out.push_back(b);
    if (done) return;
  }
}

// fuel -= 1; if (fuel < 0) unreachable
void put_charge(std::vector<std::uint8_t>& out, std::uint32_t global) {
  auto global_op = [&](std::uint8_t op) {
    out.push_back(op);
    put_uleb(out, global);
  };
  global_op(0x23);
  out.insert(out.end(), {0x42, 0x01, 0x7d});
  global_op(0x24);
  global_op(0x23);
  out.insert(out.end(), {0x42, 0x00, 0x53, 0x04, 0x40, 0x00, 0x0b});
}

// Skips the immediates of the instruction whose opcode was just read; false
// for an unknown opcode.
bool skip_immediates(Reader& r, std::uint8_t op) {
  if (op >= 0x45 && op <= 0xc4) return true;  // numeric, no immediates
  switch (op) {
    case 0x00: case 0x01: case 0x05: case 0x0b: case 0x0f: case 0x19: case 0x1a: case 0x1b: case 0xd1:
      return true;
    case 0x02: case 0x03: case 0x04: case 0x06: {  // block types: empty, a value type or a type index
      if (r.at_end()) return false;
      const std::uint8_t b = *r.pos();
      if (b == 0x40 || (b >= 0x6f && b <= 0x7f)) r.byte();
      else r.sleb();
      return true;
    }
    case 0x07: case 0x08: case 0x09: case 0x0c: case 0x0d: case 0x10: case 0x12: case 0x18:
    case 0x20: case 0x21: case 0x22: case 0x23: case 0x24: case 0x25: case 0x26: case 0xd2:
      r.uleb();
      return true;
    case 0x0e: {
      for (std::uint64_t n = r.uleb() + 1; r.ok() && n > 0; --n) r.uleb();
      return true;
    }
    case 0x11: case 0x13:
      r.uleb();
      r.uleb();
      return true;
    case 0x1c:
      r.skip(r.uleb());
      return true;
    case 0x3f: case 0x40: case 0xd0:
      r.byte();
      return true;
    case 0x41: case 0x42:
      r.sleb();
      return true;
    case 0x43:
      r.skip(4);
      return true;
    case 0x44:
      r.skip(8);
      return true;
    default:
      break;
  }
  if (op >= 0x28 && op <= 0x3e) {
    r.memarg();
    return true;
  }
  if (op == 0xfc) {
    const std::uint64_t sub = r.uleb();
    if (sub <= 7) return true;
    switch (sub) {
      case 8: r.uleb(); r.byte(); return true;
      case 9: case 13: case 15: case 16: case 17: r.uleb(); return true;
      case 10: r.byte(); r.byte(); return true;
      case 11: r.byte(); return true;
      case 12: case 14: r.uleb(); r.uleb(); return true;
      default: return false;
    }
  }
  if (op == 0xfd) {
    const std::uint64_t sub = r.uleb();
    if (sub <= 11 || sub == 92 || sub == 93) r.memarg();
    else if (sub == 12 || sub == 13) r.skip(16);
    else if (sub >= 21 && sub <= 34) r.byte();
    else if (sub >= 84 && sub <= 91) { r.memarg(); r.byte(); }
    return true;
  }
  if (op == 0xfe) {
    const std::uint64_t sub = r.uleb();
    if (sub == 3) r.byte();
    else r.memarg();
    return true;
  }
  return false;
}

struct Section {
  std::uint8_t id;
  std::span<const std::uint8_t> body;
};

// One function body with a charge at its entry and at the head of each loop.
bool instrument_body(std::span<const std::uint8_t> body, std::uint32_t global, std::vector<std::uint8_t>& out,
                     std::string& problem) {
  Reader r(body.data(), body.size());
  for (std::uint64_t groups = r.uleb(); r.ok() && groups > 0; --groups) {
    r.uleb();
    r.byte();
  }
  if (!r.ok()) return false;
  out.insert(out.end(), body.data(), r.pos());
  put_charge(out, global);
  while (r.ok() && !r.at_end()) {
    const std::uint8_t* start = r.pos();
    const std::uint8_t op = r.byte();
    if (!skip_immediates(r, op)) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "0x%02x", op);
      problem = std::string("unknown instruction ") + hex;
      return false;
    }
    out.insert(out.end(), start, r.pos());
    if (op == 0x03) put_charge(out, global);
  }
  return r.ok();
}

}  // namespace

Result<std::vector<std::uint8_t>> instrument_fuel(std::span<const std::uint8_t> bytes, std::uint64_t budget) {
  const Error malformed("the module cannot be prepared for fuel accounting");
  if (bytes.size() < 8) return malformed;
  std::vector<Section> sections;
  Reader r(bytes.data() + 8, bytes.size() - 8);
  while (r.ok() && !r.at_end()) {
    const std::uint8_t id = r.byte();
    const std::uint64_t size = r.uleb();
    const std::uint8_t* body = r.pos();
    r.skip(size);
    if (r.ok()) sections.push_back({id, {body, size}});
  }
  if (!r.ok()) return malformed;

  // The counter is the last global: after the imported ones and the module's
  // own, so no existing index moves.
  std::uint32_t imported_globals = 0, defined_globals = 0;
  for (const Section& s : sections) {
    Reader c(s.body.data(), s.body.size());
    if (s.id == kImport) {
      for (std::uint64_t n = c.uleb(); c.ok() && n > 0; --n) {
        c.skip(c.uleb());
        c.skip(c.uleb());
        const std::uint8_t kind = c.byte();
        if (kind == 0) c.uleb();
        else if (kind == 1) { c.byte(); if (c.byte() & 1) { c.uleb(); } c.uleb(); }
        else if (kind == 2) { if (c.byte() & 1) { c.uleb(); } c.uleb(); }
        else if (kind == 3) { c.byte(); c.byte(); ++imported_globals; }
        else if (kind == 4) { c.byte(); c.uleb(); }
        else return malformed;
      }
    } else if (s.id == kGlobal) {
      defined_globals = static_cast<std::uint32_t>(c.uleb());
    }
    if (!c.ok()) return malformed;
  }
  const std::uint32_t fuel_global = imported_globals + defined_globals;

  std::vector<std::uint8_t> global_entry = {0x7e, 0x01, 0x42};
  put_sleb(global_entry, static_cast<std::int64_t>(std::min<std::uint64_t>(budget, INT64_MAX)));
  global_entry.push_back(0x0b);
  std::vector<std::uint8_t> export_entry;
  put_uleb(export_entry, kFuelGlobalExport.size());
  export_entry.insert(export_entry.end(), kFuelGlobalExport.begin(), kFuelGlobalExport.end());
  export_entry.push_back(0x03);
  put_uleb(export_entry, fuel_global);

  // A vector section with one more entry appended.
  auto extended = [](std::span<const std::uint8_t> body, const std::vector<std::uint8_t>& entry) {
    Reader c(body.data(), body.size());
    const std::uint64_t n = body.empty() ? 0 : c.uleb();
    std::vector<std::uint8_t> out;
    put_uleb(out, n + 1);
    out.insert(out.end(), c.pos(), body.data() + body.size());
    out.insert(out.end(), entry.begin(), entry.end());
    return out;
  };

  std::vector<std::uint8_t> out(bytes.begin(), bytes.begin() + 8);
  auto emit = [&](std::uint8_t id, const std::vector<std::uint8_t>& body) {
    out.push_back(id);
    put_uleb(out, body.size());
    out.insert(out.end(), body.begin(), body.end());
  };
  bool global_done = false, export_done = false;
  auto emit_missing_before = [&](std::uint8_t next_id) {
    if (!global_done && (next_id == 0xff || section_rank(next_id) > section_rank(kGlobal))) {
      emit(kGlobal, extended({}, global_entry));
      global_done = true;
    }
    if (!export_done && (next_id == 0xff || section_rank(next_id) > section_rank(kExport))) {
      emit(kExport, extended({}, export_entry));
      export_done = true;
    }
  };
  for (const Section& s : sections) {
    if (s.id != 0) emit_missing_before(s.id);
    if (s.id == kGlobal) {
      emit(kGlobal, extended(s.body, global_entry));
      global_done = true;
    } else if (s.id == kExport) {
      emit(kExport, extended(s.body, export_entry));
      export_done = true;
    } else if (s.id == kCode) {
      Reader c(s.body.data(), s.body.size());
      std::vector<std::uint8_t> code;
      const std::uint64_t n = c.uleb();
      put_uleb(code, n);
      for (std::uint64_t i = 0; c.ok() && i < n; ++i) {
        const std::uint64_t size = c.uleb();
        const std::uint8_t* body = c.pos();
        c.skip(size);
        if (!c.ok()) return malformed;
        std::vector<std::uint8_t> rewritten;
        std::string problem;
        if (!instrument_body({body, size}, fuel_global, rewritten, problem)) {
          return Error("the module cannot be prepared for fuel accounting" + (problem.empty() ? "" : ": " + problem));
        }
        put_uleb(code, rewritten.size());
        code.insert(code.end(), rewritten.begin(), rewritten.end());
      }
      if (!c.ok()) return malformed;
      emit(kCode, code);
    } else {
      out.push_back(s.id);
      put_uleb(out, s.body.size());
      out.insert(out.end(), s.body.begin(), s.body.end());
    }
  }
  emit_missing_before(0xff);
  return out;
}

}  // namespace wick
