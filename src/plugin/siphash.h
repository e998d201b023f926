// SipHash-1-3 (one compression round, three finalisation rounds).
#pragma once

#include <cstdint>
#include <span>

namespace wick {

std::uint64_t siphash13(std::uint64_t k0, std::uint64_t k1, std::span<const std::uint8_t> data);

}  // namespace wick
