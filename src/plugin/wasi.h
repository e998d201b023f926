// The WASI preview 1 host functions of the plug-in sandbox, independent of
// the engine: every one of the 46 functions with its exact signature, over a
// context that holds the run's standard streams, clocks and random source.
// There are no files, directories, sockets or environment variables.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "plugin/plugin_time.h"
#include "plugin/wasm_module_info.h"

namespace wick {

inline constexpr std::string_view kWasiModuleName = "wasi_snapshot_preview1";

// A capacity-bounded in-memory pipe. It never holds more than its capacity;
// once full it takes no more. Large answers arrive in many writes:
// past 64 KiB the whole capacity is reserved, which costs no memory where
// nothing is written.
class OutputPipe {
 public:
  explicit OutputPipe(std::size_t capacity) : capacity_(capacity) {}

  // Appends as much of `bytes` as fits; returns how much was taken.
  std::size_t write(std::string_view bytes);
  std::size_t room() const { return capacity_ - data_.size(); }
  const std::string& contents() const { return data_; }
  // The contents, leaving the pipe empty.
  std::string take() { return std::move(data_); }

 private:
  std::size_t capacity_;
  std::string data_;
};

inline constexpr std::size_t kStderrCapacity = 65'536;

// The fixed bytes both random sources give, repeated without end.
extern const std::array<std::uint8_t, 32> kSandboxRandomBytes;

// The linear memory of the calling instance as it is at this call.
struct WasiMemory {
  std::uint8_t* data = nullptr;
  std::size_t size = 0;
};

class WasiContext {
 public:
  // `sleep` waits for the given time and returns false when the run's
  // deadline ended the wait early.
  WasiContext(std::string stdin_bytes, std::size_t stdout_capacity, EpochDuration wall_clock,
              std::function<bool(std::chrono::nanoseconds)> sleep);

  OutputPipe& stdout_pipe() { return stdout_; }
  OutputPipe& stderr_pipe() { return stderr_; }

  // Set by proc_exit.
  std::optional<std::int32_t> exit_code;
  // Set when a sleep was cut short by the deadline.
  bool interrupted = false;

  // Implementation state of the host functions.
  enum class Stream { Stdin, Stdout, Stderr };
  std::array<std::optional<Stream>, 3> fds{Stream::Stdin, Stream::Stdout, Stream::Stderr};
  std::string stdin_bytes;
  std::size_t stdin_pos = 0;
  std::uint64_t wall_clock_ns = 0;
  bool wall_clock_overflow = false;
  std::size_t random_pos = 0;
  std::function<bool(std::chrono::nanoseconds)> sleep;

 private:
  OutputPipe stdout_;
  OutputPipe stderr_;
};

// The host function's answer telling the engine to unwind the whole run
// (proc_exit, or the deadline reached while sleeping).
inline constexpr std::int32_t kWasiUnwind = -1;

struct WasiFunction {
  const char* name;
  // One letter per value: 'i' i32, 'I' i64.
  const char* params;
  const char* results;
  std::int32_t (*call)(WasiContext& ctx, WasiMemory mem, const std::uint64_t* args);
};

std::span<const WasiFunction> wasi_functions();

// The function named `name` of the preview 1 module, or nullptr.
const WasiFunction* find_wasi_function(std::string_view name);

// The function's WebAssembly type.
WasmFuncType wasi_function_type(const WasiFunction& f);

// Checks every import against the WASI functions: anything else (another
// module, an unknown name, a mistyped function, a memory, table or global)
// is refused with a message naming it.
Status check_wasi_imports(const WasmModuleInfo& info);

}  // namespace wick
