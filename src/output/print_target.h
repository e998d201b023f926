// Where the printing operations write: a command's standard output and
// standard error, and whether its results are printed as JSON.
#pragma once

#include "output/byte_stream.h"

namespace wick {

struct PrintTarget {
  ByteWriter& stdout;
  ByteWriter& stderr;
  // `--output json` was given.
  bool json = false;
  // Standard output is a terminal, not a file or pipe.
  bool stdout_is_terminal = false;
};

}  // namespace wick
