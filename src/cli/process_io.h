// What the process starts with: its working directory, its standard
// streams and whether standard input is a terminal.
#pragma once

#include <filesystem>
#include <memory>

#include "output/byte_stream.h"

namespace wick {

struct ProcessIo {
  // "." when the working directory cannot be read.
  std::filesystem::path cwd;
  std::unique_ptr<ByteReader> stdin;
  std::unique_ptr<ByteWriter> stdout;
  std::unique_ptr<ByteWriter> stderr;
  bool stdin_is_terminal = false;
};

// The process's own streams (descriptors 0, 1 and 2).
ProcessIo process_io();

}  // namespace wick
