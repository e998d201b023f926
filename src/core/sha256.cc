#include "core/sha256.h"

#include <algorithm>

#include "core/text.h"

// The one-shot and EVP digests go through OpenSSL's provider machinery,
// which links most of the library into the program and costs every start of
// every command; the plain SHA-256 functions need none of it. They are
// deprecated in OpenSSL 3, not removed.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/sha.h>

namespace wick {

Sha256Digest sha256(std::span<const std::uint8_t> bytes) {
  Sha256Digest digest;
  SHA256_CTX context;
  SHA256_Init(&context);
  SHA256_Update(&context, bytes.data(), bytes.size());
  SHA256_Final(digest.data(), &context);
  return digest;
}

std::string sha256_hex(std::string_view bytes) {
  std::string hex;
  append_hex(hex, sha256({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}));
  return hex;
}

bool is_sha256_hex(std::string_view text) {
  return text.size() == 2 * std::tuple_size_v<Sha256Digest> && std::ranges::all_of(text, is_lower_hex_digit);
}

void append_hex(std::string& sink, std::span<const std::uint8_t> bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  for (std::uint8_t b : bytes) {
    sink.push_back(kHex[b >> 4]);
    sink.push_back(kHex[b & 15]);
  }
}

}  // namespace wick
