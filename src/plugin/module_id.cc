#include "plugin/module_id.h"

#include <cstring>

// The one-shot and EVP digests go through OpenSSL's provider machinery,
// which links most of the library into the program and costs every start of
// every command; the plain SHA-256 functions need none of it. They are
// deprecated in OpenSSL 3, not removed.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/sha.h>

namespace wick {

ModuleId module_id_of(std::span<const std::uint8_t> bytes) {
  ModuleId id;
  SHA256_CTX context;
  SHA256_Init(&context);
  SHA256_Update(&context, bytes.data(), bytes.size());
  SHA256_Final(id.digest.data(), &context);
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

std::size_t ModuleIdHash::operator()(const ModuleId& id) const noexcept {
  // The digest is already uniformly distributed; its first bytes serve.
  std::size_t h;
  std::memcpy(&h, id.digest.data(), sizeof h);
  return h;
}

}  // namespace wick
