// SHA-256 digests, and the lower-case hex text that records and names use.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace wick {

using Sha256Digest = std::array<std::uint8_t, 32>;

Sha256Digest sha256(std::span<const std::uint8_t> bytes);

// The 64 hex digits of the SHA-256 of `bytes`.
std::string sha256_hex(std::string_view bytes);

// True when `text` has the form sha256_hex writes: exactly 64 lower-case hex
// digits. A digest read from a file or a reply may name a file, so no other
// form is taken.
bool is_sha256_hex(std::string_view text);

// Appends two lower-case hex digits per byte to `sink`.
void append_hex(std::string& sink, std::span<const std::uint8_t> bytes);

}  // namespace wick
