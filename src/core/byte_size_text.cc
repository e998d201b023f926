/*
 * Turns a byte count into text: 1048576 gives "1 MiB", 1048577 "1048577 bytes", 0 "0 bytes".
 */
#include "core/byte_size_text.h"

namespace wick {

std::string byte_size_text(std::uint64_t bytes) {
  constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
  if (bytes > 0 && bytes % kMiB == 0) return std::to_string(bytes / kMiB) + " MiB";
  return std::to_string(bytes) + " bytes";
}

}  // namespace wick
