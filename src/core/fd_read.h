// Reading a descriptor whole or up to a size, going on after interrupts:
// the one loop every reader of an open file uses.
#pragma once

#include <cstddef>

#include "core/error.h"

namespace wick {

// Reads into `buffer` until `size` bytes are there or the file ends; gives
// how many were read, fewer than `size` only at the end of the file.
Result<std::size_t> read_up_to(int fd, char* buffer, std::size_t size);

}  // namespace wick
