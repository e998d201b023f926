// A command context over memory streams and no API client, for tests.
#pragma once

#include "commands/framework/command_context.h"
#include "output/testing/memory_streams.h"

namespace wick {

struct TestContext {
  MemoryWriter out;
  MemoryWriter err;
  MemoryReader in;
  CommandContext ctx{.cwd = ".", .cache_dir = "cache", .client = nullptr, .stdout = out, .stderr = err, .stdin = in};
};

}  // namespace wick
