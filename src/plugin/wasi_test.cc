/*
 * Calls the host functions by name through the same table the engine side uses, and checks errnos,
 * guest memory and context state. Sandbox supplies a context and a zeroed memory; a test places
 * iovecs in it, calls, then reads the results back. Calls within one test share that state, so
 * their order matters wherever a stream, a descriptor or the random position has moved on.
 */
#include "plugin/wasi.h"

#include <cstring>
#include <set>

#include <gtest/gtest.h>

namespace wick {
namespace {

constexpr std::int32_t kBadf = 8, kFault = 21, kInval = 28, kNotdir = 54, kNotsup = 58, kPipe = 64;

// A context and a 64 KiB memory to call the host functions with.
struct Sandbox {
  // The small stdout capacity of 8 lets a single write overflow the pipe, and the sleep callback
  // returns at once as if the time had passed.
  WasiContext ctx{"request bytes", 8, EpochDuration{1714564800, 5}, [](std::chrono::nanoseconds) { return true; }};
  std::vector<std::uint8_t> memory = std::vector<std::uint8_t>(65'536);

  std::int32_t call(const char* name, std::vector<std::uint64_t> args) {
    const WasiFunction* f = find_wasi_function(name);
    EXPECT_NE(f, nullptr) << name;
    // Compares the argument count with the signature letters before the padding below hides a
    // missing argument.
    EXPECT_EQ(std::strlen(f->params), args.size()) << name;
    args.resize(16);
    return f->call(ctx, WasiMemory{memory.data(), memory.size()}, args.data());
  }
  std::uint32_t u32_at(std::size_t p) const {
    std::uint32_t v;
    std::memcpy(&v, memory.data() + p, 4);
    return v;
  }
  std::uint64_t u64_at(std::size_t p) const {
    std::uint64_t v;
    std::memcpy(&v, memory.data() + p, 8);
    return v;
  }
  void put_u32(std::size_t p, std::uint32_t v) { std::memcpy(memory.data() + p, &v, 4); }
  void put_iovec(std::size_t at, std::uint32_t buf, std::uint32_t len) {
    put_u32(at, buf);
    put_u32(at + 4, len);
  }
};

TEST(Wasi, EveryPreview1FunctionOnce) {
  std::set<std::string> names;
  for (const WasiFunction& f : wasi_functions()) names.insert(f.name);
  EXPECT_EQ(names.size(), 46u);
  EXPECT_EQ(wasi_function_type(*find_wasi_function("clock_time_get")), (WasmFuncType{{0x7f, 0x7e, 0x7f}, {0x7f}}));
  EXPECT_EQ(wasi_function_type(*find_wasi_function("proc_exit")), (WasmFuncType{{0x7f}, {}}));
}

// Descriptor 3 lies outside the three slots and gives kBadf, while 0 is an open stream and
// therefore gives kNotdir for the same path_open.
TEST(Wasi, NothingBeyondTheStandardStreams) {
  Sandbox s;
  struct Case {
    const char* name;
    std::vector<std::uint64_t> args;
    std::int32_t want;
  } cases[] = {
      {"fd_prestat_get", {3, 0}, kBadf},
      {"path_open", {3, 0, 0, 0, 0, 0, 0, 0, 0}, kBadf},
      {"path_open", {0, 0, 0, 0, 0, 0, 0, 0, 0}, kNotdir},
      {"fd_fdstat_set_flags", {1, 4}, kNotsup},  // non-blocking
      {"fd_fdstat_set_flags", {1, 0}, 0},
      {"clock_time_get", {2, 0, 0}, kInval},
      {"fd_read", {1, 0, 0, 0}, kBadf},
      {"environ_sizes_get", {0, 4}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(s.call(c.name, c.args), c.want) << c.name << " " << c.args[0];
  EXPECT_EQ(s.u32_at(0) + s.u32_at(4), 0u);  // no environment
}

TEST(Wasi, ArgumentsClockAndRandomBytes) {
  Sandbox s;
  ASSERT_EQ(s.call("args_sizes_get", {0, 4}), 0);
  EXPECT_EQ(s.u32_at(0), 1u);
  EXPECT_EQ(s.u32_at(4), 7u);
  ASSERT_EQ(s.call("args_get", {16, 32}), 0);
  EXPECT_EQ(s.u32_at(16), 32u);
  EXPECT_STREQ(reinterpret_cast<const char*>(s.memory.data() + 32), "module");

  ASSERT_EQ(s.call("clock_time_get", {0, 1, 64}), 0);
  EXPECT_EQ(s.u64_at(64), 1714564800'000'000'005ull);

  ASSERT_EQ(s.call("random_get", {100, 20}), 0);
  ASSERT_EQ(s.call("random_get", {120, 20}), 0);
  // The second call must continue at index 20 and wrap after 31, so memory byte 132 holds the
  // first of the fixed bytes again.
  for (std::size_t i = 0; i < 40; ++i) EXPECT_EQ(s.memory[100 + i], kSandboxRandomBytes[i % 32]) << i;
}

TEST(Wasi, StreamsAndBounds) {
  Sandbox s;
  s.put_iovec(0, 100, 7);
  ASSERT_EQ(s.call("fd_read", {0, 0, 1, 8}), 0);
  EXPECT_EQ(s.u32_at(8), 7u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(s.memory.data() + 100), 7), "request");

  // Standard output holds 8 bytes: a write of 12 takes 8, the next fails.
  std::memcpy(s.memory.data() + 200, "abcdefghijkl", 12);
  s.put_iovec(16, 200, 12);
  ASSERT_EQ(s.call("fd_write", {1, 16, 1, 24}), 0);
  EXPECT_EQ(s.u32_at(24), 8u);
  EXPECT_EQ(s.call("fd_write", {1, 16, 1, 24}), kPipe);
  EXPECT_EQ(s.ctx.stdout_pipe().contents(), "abcdefgh");

  // Pointers and lengths past the end of memory are refused, not followed.
  s.put_iovec(32, 65'530, 100);
  EXPECT_EQ(s.call("fd_write", {2, 32, 1, 40}), kFault);
  EXPECT_EQ(s.call("fd_write", {2, 65'532, 1, 40}), kFault);
  EXPECT_EQ(s.call("random_get", {65'000, 1000}), kFault);
  EXPECT_EQ(s.call("clock_time_get", {0, 0, 65'532}), kFault);

  ASSERT_EQ(s.call("fd_close", {2}), 0);
  // The iovec at 16 is still valid, so kBadf can only come from the closed descriptor.
  EXPECT_EQ(s.call("fd_write", {2, 16, 1, 24}), kBadf);

  EXPECT_EQ(s.call("proc_exit", {3}), kWasiUnwind);
  EXPECT_EQ(s.ctx.exit_code, 3);
}

}  // namespace
}  // namespace wick
