// A size as limits are stated in messages.
#pragma once

#include <cstdint>
#include <string>

namespace wick {

// "64 MiB" for whole mebibytes, else "1000 bytes".
std::string byte_size_text(std::uint64_t bytes);

}  // namespace wick
