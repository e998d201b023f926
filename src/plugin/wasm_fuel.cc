/*
 * Rewrites a WebAssembly binary so that running it uses up a budget. instrument_fuel makes one
 * pass over the split sections to find the counter's global index and rule out a clash of export
 * names, then a second that writes the new module section by section. Function bodies are decoded
 * one instruction at a time, since a charge can only be placed once the length of each instruction
 * is known. The global and export sections gain one entry each, or are created at the place the
 * section order demands; sections other than these and the code keep their contents.
 */
#include "plugin/wasm_fuel.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "plugin/wasm_binary.h"
#include "plugin/wasm_module_info.h"

namespace wick {

namespace {

constexpr std::uint8_t kGlobal = 6, kExport = 7, kCode = 10;

// The order sections must appear in, by id (custom sections anywhere).
int section_rank(std::uint8_t id) {
  // The index in this list is the rank, because ids are not in file order: the tag section (13)
  // ranks 5, just before globals at 6, and the data count (12) ranks 10, just before code at 11.
  static constexpr std::uint8_t kOrder[] = {1, 2, 3, 4, 5, 13, 6, 7, 8, 9, 12, 10, 11};
  for (int i = 0; i < static_cast<int>(sizeof kOrder); ++i) {
    if (kOrder[i] == id) return i;
  }
  // Custom and unknown ids rank below every listed section, so they never cause a missing section
  // to be written before them.
  return -1;
}

void skip_memarg(WasmCursor& r) {
  r.uleb();
  r.uleb();
}

// fuel -= 1; if (fuel < 0) unreachable
void put_charge(std::vector<std::uint8_t>& out, std::uint32_t global) {
  auto global_op = [&](std::uint8_t op) {
    out.push_back(op);
    append_uleb(out, global);
  };
  // global.get, i64.const 1, i64.sub, global.set; then global.get, i64.const 0, i64.lt_s and an if
  // that holds only unreachable. The sequence leaves the operand stack as it found it, so it fits
  // anywhere between instructions. With a budget of 2 the charges leave 1, 0 and -1, and the third
  // one traps.
  global_op(0x23);
  out.insert(out.end(), {0x42, 0x01, 0x7d});
  global_op(0x24);
  global_op(0x23);
  out.insert(out.end(), {0x42, 0x00, 0x53, 0x04, 0x40, 0x00, 0x0b});
}

// Skips the immediates of the instruction whose opcode was just read; false
// for an unknown opcode. Laid out by hand: one line per group of opcodes that
// take the same immediates.
// clang-format off
bool skip_immediates(WasmCursor& r, std::uint8_t op) {
  if (op >= 0x45 && op <= 0xc4) return true;  // numeric, no immediates
  switch (op) {
    case 0x00: case 0x01: case 0x05: case 0x0b: case 0x0f: case 0x19: case 0x1a: case 0x1b: case 0xd1:
      return true;
    case 0x02: case 0x03: case 0x04: case 0x06: {  // block types: empty, a value type or a type index
      // The block type is peeked at before it is consumed, so the end must be ruled out before the
      // pointer is read.
      if (r.at_end()) return false;
      const std::uint8_t b = *r.pos();
      if (b == 0x40 || (b >= 0x6f && b <= 0x7f)) r.byte();
      else r.skip_sleb();
      return true;
    }
    case 0x07: case 0x08: case 0x09: case 0x0c: case 0x0d: case 0x10: case 0x12: case 0x18:
    case 0x20: case 0x21: case 0x22: case 0x23: case 0x24: case 0x25: case 0x26: case 0xd2:
      r.uleb();
      return true;
    case 0x0e: {
      // br_table lists its labels and then a default one, hence the extra round. The ok() test
      // ends the loop early when the count promises more labels than there are bytes.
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
      r.skip_sleb();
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
    skip_memarg(r);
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
    // Vector instructions: loads and stores take a memarg, the constant and the shuffle 16 literal
    // bytes, lane access one lane index, and lane loads and stores a memarg followed by a lane
    // index.
    if (sub <= 11 || sub == 92 || sub == 93) skip_memarg(r);
    else if (sub == 12 || sub == 13) r.skip(16);
    else if (sub >= 21 && sub <= 34) r.byte();
    else if (sub >= 84 && sub <= 91) { skip_memarg(r); r.byte(); }
    return true;
  }
  if (op == 0xfe) {
    const std::uint64_t sub = r.uleb();
    // Sub-opcode 3 is the fence, which touches no address and has a single reserved byte in place
    // of a memarg.
    if (sub == 3) r.byte();
    else skip_memarg(r);
    return true;
  }
  return false;
}
// clang-format on

// One function body with a charge at its entry and at the head of each loop.
bool instrument_body(std::span<const std::uint8_t> body, std::uint32_t global, std::vector<std::uint8_t>& out,
                     std::string& problem) {
  WasmCursor r(body.data(), body.size());
  // Local declarations are groups of a count and a type. They must stay first in the body, so they
  // are copied before the entry charge is added.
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
    // The charge goes inside the loop, after its block type, because a branch to a loop lands
    // there: each iteration pays, the first included.
    if (op == 0x03) put_charge(out, global);
  }
  // An immediate that runs past the body ends here with `problem` left empty, and the caller then
  // reports the failure without a detail.
  return r.ok();
}

// Whether the export section holds an export of this name; nullopt when the
// section is not a well-formed list of exports, which the rewrite would
// otherwise extend past unread bytes.
std::optional<bool> exports_name(std::span<const std::uint8_t> body, std::string_view name) {
  WasmCursor c(body.data(), body.size());
  bool found = false;
  for (std::uint64_t n = c.uleb(); c.ok() && n > 0; --n) {
    const std::string export_name = c.name();
    if (c.byte() > static_cast<std::uint8_t>(WasmExternKind::Tag)) c.fail();
    c.uleb();
    // The walk goes on after a match so that the remaining entries are still checked for form.
    found = found || export_name == name;
  }
  if (!c.ok() || !c.at_end()) return std::nullopt;
  return found;
}

}  // namespace

Result<std::vector<std::uint8_t>> instrument_fuel(std::span<const std::uint8_t> bytes, std::uint64_t budget) {
  const Error malformed("the module cannot be prepared for fuel accounting");
  const auto sections = split_wasm_sections(bytes);
  if (!sections) return malformed;

  // The counter is the last global: after the imported ones and the module's
  // own, so no existing index moves.
  const auto info = read_wasm_module_info(bytes);
  if (!info) return malformed;
  const auto imported_globals =
      static_cast<std::uint32_t>(std::count_if(info->imports.begin(), info->imports.end(),
                                               [](const WasmImport& i) { return i.kind == WasmExternKind::Global; }));
  std::uint32_t defined_globals = 0;
  for (const WasmSection& s : *sections) {
    if (s.id == kGlobal) defined_globals = WasmCursor(s.body).u32();
  }
  // Imported globals take the first indices. With 2 imported and 3 defined, the existing ones are
  // 0 to 4 and the counter is 5.
  const std::uint32_t fuel_global = imported_globals + defined_globals;
  // The run finds the counter by its export name; a second export of that
  // name would make the module invalid.
  for (const WasmSection& s : *sections) {
    if (s.id != kExport) continue;
    const auto taken = exports_name(s.body, kFuelGlobalExport);
    if (!taken) return malformed;
    if (*taken) {
      return Error("the module cannot be prepared for fuel accounting: it already exports " +
                   std::string(kFuelGlobalExport));
    }
  }

  std::vector<std::uint8_t> global_entry = {0x7e, 0x01, 0x42};
  // The counter is a signed i64. A budget above INT64_MAX would become negative and trap at the
  // first charge, so it is clamped.
  append_sleb(global_entry, static_cast<std::int64_t>(std::min<std::uint64_t>(budget, INT64_MAX)));
  global_entry.push_back(0x0b);
  std::vector<std::uint8_t> export_entry;
  append_uleb(export_entry, kFuelGlobalExport.size());
  export_entry.insert(export_entry.end(), kFuelGlobalExport.begin(), kFuelGlobalExport.end());
  export_entry.push_back(0x03);
  append_uleb(export_entry, fuel_global);

  // A vector section with one more entry appended.
  auto extended = [](std::span<const std::uint8_t> body, const std::vector<std::uint8_t>& entry) {
    WasmCursor c(body.data(), body.size());
    // An empty body stands for a section the module lacks and yields a count of 1. The count is
    // written anew, not patched in place, as its encoding can grow: 127 takes one byte, 128 takes
    // two.
    const std::uint64_t n = body.empty() ? 0 : c.uleb();
    std::vector<std::uint8_t> out;
    append_uleb(out, n + 1);
    out.insert(out.end(), c.pos(), body.data() + body.size());
    out.insert(out.end(), entry.begin(), entry.end());
    return out;
  };

  std::vector<std::uint8_t> out(bytes.begin(), bytes.begin() + 8);
  auto emit = [&](std::uint8_t id, const std::vector<std::uint8_t>& body) {
    out.push_back(id);
    append_uleb(out, body.size());
    out.insert(out.end(), body.begin(), body.end());
  };
  bool global_done = false, export_done = false;
  auto emit_missing_before = [&](std::uint8_t next_id) {
    // 0xff means the end of the module and forces out whatever is still missing. For a module with
    // code but neither globals nor exports, the code section's rank of 11 exceeds both 6 and 7, so
    // the global section is written first and the export section after it, as the order requires.
    if (!global_done && (next_id == 0xff || section_rank(next_id) > section_rank(kGlobal))) {
      emit(kGlobal, extended({}, global_entry));
      global_done = true;
    }
    if (!export_done && (next_id == 0xff || section_rank(next_id) > section_rank(kExport))) {
      emit(kExport, extended({}, export_entry));
      export_done = true;
    }
  };
  for (const WasmSection& s : *sections) {
    if (s.id != 0) emit_missing_before(s.id);
    if (s.id == kGlobal) {
      emit(kGlobal, extended(s.body, global_entry));
      global_done = true;
    } else if (s.id == kExport) {
      emit(kExport, extended(s.body, export_entry));
      export_done = true;
    } else if (s.id == kCode) {
      WasmCursor c(s.body.data(), s.body.size());
      std::vector<std::uint8_t> code;
      const std::uint64_t n = c.uleb();
      append_uleb(code, n);
      for (std::uint64_t i = 0; c.ok() && i < n; ++i) {
        const std::uint64_t size = c.uleb();
        const std::uint8_t* body = c.pos();
        // Skipping first proves that `size` bytes are really there before a span is built over
        // them.
        c.skip(size);
        if (!c.ok()) return malformed;
        std::vector<std::uint8_t> rewritten;
        std::string problem;
        if (!instrument_body({body, size}, fuel_global, rewritten, problem)) {
          return Error("the module cannot be prepared for fuel accounting" + (problem.empty() ? "" : ": " + problem));
        }
        // The charges make the body longer, so its size prefix is taken from the rewritten bytes.
        append_uleb(code, rewritten.size());
        code.insert(code.end(), rewritten.begin(), rewritten.end());
      }
      if (!c.ok()) return malformed;
      emit(kCode, code);
    } else {
      out.push_back(s.id);
      append_uleb(out, s.body.size());
      out.insert(out.end(), s.body.begin(), s.body.end());
    }
  }
  emit_missing_before(0xff);
  return out;
}

}  // namespace wick
