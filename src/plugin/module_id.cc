#include "plugin/module_id.h"

#include <cstring>

#include <openssl/sha.h>

namespace wick {

ModuleId module_id_of(std::span<const std::uint8_t> bytes) {
  ModuleId id;
  SHA256(bytes.data(), bytes.size(), id.digest.data());
  return id;
}

void fmt_module_id_hex(std::string& sink, const ModuleId& id) {
  static constexpr char kHex[] = "0123456789abcdef";
  for (std::uint8_t b : id.digest) {
    sink.push_back(kHex[b >> 4]);
    sink.push_back(kHex[b & 15]);
  }
}

std::string to_string(const ModuleId& id) {
  std::string out;
  fmt_module_id_hex(out, id);
  return out;
}

std::string debug_string(const ModuleId& id) {
  std::string out = "ModuleId(";
  fmt_module_id_hex(out, id);
  out += ")";
  return out;
}

std::size_t ModuleIdHash::operator()(const ModuleId& id) const noexcept {
  // The digest is already uniformly distributed; its first bytes serve.
  std::size_t h;
  std::memcpy(&h, id.digest.data(), sizeof h);
  return h;
}

}  // namespace wick
