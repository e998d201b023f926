// What the process starts with: its working directory, its standard
// streams and whether standard input and output are terminals.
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
  bool stdout_is_terminal = false;
};

// Opens /dev/null on each of the descriptors 0, 1 and 2 that the process was
// started without, so that no file or socket opened later takes its number
// and receives what was meant for the closed stream. Each is opened in the
// direction its stream is not used (1 and 2 for reading, 0 for writing):
// using it fails as on the closed stream, and output is never lost silently.
// Runs first, before anything opens a descriptor.
void reserve_standard_descriptors();

// The process's own streams (descriptors 0, 1 and 2) and working directory.
ProcessIo process_io();
// A run's streams on the descriptors given, each a terminal when its
// descriptor is one, and its working directory `cwd`: a run need not be the
// process (a test runs the program's body in process), so nothing of the
// run reads the process's working directory.
ProcessIo process_io_on(int in, int out, int err, std::filesystem::path cwd);

}  // namespace wick
