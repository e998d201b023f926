// What every command, command body and renderer receives, read-only.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>

#include "api/http_transport.h"
#include "output/byte_stream.h"
#include "output/print_target.h"

namespace wick {

struct CommandContext {
  // The working directory at start; the working-copy search begins here.
  std::filesystem::path cwd;
  // Where plug-in modules and compiled modules are cached.
  std::filesystem::path cache_dir;
  // The pause between two polls of a long operation.
  std::chrono::milliseconds poll_interval{2000};
  // The API client's transport, shared by every request of the command.
  std::shared_ptr<const HttpTransport> client;
  ByteWriter& stdout;
  ByteWriter& stderr;
  ByteReader& stdin;
  // Commands prompt on standard error only when this is true.
  bool stdin_is_terminal = false;
  // A file meant to be saved is written escaped only to a terminal.
  bool stdout_is_terminal = false;
  // `--output json` was given.
  bool json = false;
  // `--no-wait` was given.
  bool no_wait = false;

  // Where the printing operations write, so that a command passes its
  // context to them as it is.
  operator PrintTarget() const {
    return {.stdout = stdout, .stderr = stderr, .json = json, .stdout_is_terminal = stdout_is_terminal};
  }
};

}  // namespace wick
