// The content identity of a WebAssembly module: the SHA-256 of its bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "core/sha256.h"

namespace wick {

struct ModuleId {
  Sha256Digest digest{};

  friend bool operator==(const ModuleId&, const ModuleId&) = default;
};

// SHA-256 of `bytes`.
ModuleId module_id_of(std::span<const std::uint8_t> bytes);

// Appends the 64 lower-case hex digits of `id` to `sink`.
void fmt_module_id_hex(std::string& sink, const ModuleId& id);

// The 64 hex digits.
std::string to_string(const ModuleId& id);

struct ModuleIdHash {
  std::size_t operator()(const ModuleId& id) const noexcept;
};

}  // namespace wick
