#include "plugin/module_id.h"

#include <cstring>

#include "core/sha256.h"

namespace wick {

ModuleId module_id_of(std::span<const std::uint8_t> bytes) { return ModuleId{sha256(bytes)}; }

void fmt_module_id_hex(std::string& sink, const ModuleId& id) { append_hex(sink, id.digest); }

std::string to_string(const ModuleId& id) {
  std::string out;
  fmt_module_id_hex(out, id);
  return out;
}

std::size_t ModuleIdHash::operator()(const ModuleId& id) const noexcept {
  // The digest is already uniformly distributed; its first bytes serve.
  std::size_t h;
  std::memcpy(&h, id.digest.data(), sizeof h);
  return h;
}

}  // namespace wick
