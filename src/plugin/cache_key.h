// The secret of a compiled-module cache directory, with which every compiled
// file is signed to the module it was compiled from.
//
// A compiled file holds machine code that runs without further checks, so a
// file is loaded only when its signature, made with this key over the
// digest of the checked module bytes, the engine and the code's own digest,
// holds. The key lives in the directory as "key", readable by its owner
// only: a file planted by anyone who cannot read the key never runs, and a
// key that is not the owner's own is replaced, which makes every file in
// the directory compile again.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>

#include "core/error.h"

namespace wick {

using CacheKey = std::array<std::uint8_t, 32>;

// The directory's key, made when it has none or one that is not the
// owner's own (another owner, other readers, another size). A key that can
// be neither read nor made is the module cache's error naming its file.
Result<CacheKey> cache_key(const std::filesystem::path& dir);

// HMAC-SHA-256 of `message` under `key`.
std::array<std::uint8_t, 32> cache_signature(const CacheKey& key, std::span<const std::uint8_t> message);

}  // namespace wick
