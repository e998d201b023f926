/*
 * Carries one request through a module. The request size is checked first, then the module is
 * fetched, a fresh WASI context and deadline are made, and the module runs unless its declared
 * sizes already break the limits. The way the run ended then decides between the text on standard
 * output and a PluginError.
 */
#include "plugin/plugin_run.h"

#include <algorithm>

#include "core/unicode.h"
#include "plugin/plugin_error.h"
#include "plugin/plugin_limits.h"
#include "plugin/wasi.h"
#include "plugin/wasm_engine.h"

namespace wick {

namespace {

constexpr std::uint32_t kMaxTables = 4;
constexpr std::uint32_t kMaxMemories = 1;

// The store's limits, checked as the module is instantiated.
std::optional<std::string> instantiation_refusal(const WasmModuleInfo& info, const PluginLimits& limits) {
  // Equality passes: with a limit of 1 MiB, which is 16 pages, a module declaring 16 pages runs
  // and one declaring 17 is refused.
  if (info.memory_min_pages && *info.memory_min_pages > memory_limit_pages(limits)) {
    return "memory minimum size of " + std::to_string(*info.memory_min_pages) + " pages exceeds memory limits";
  }
  if (info.table_count > kMaxTables) {
    return "resource limit exceeded: table count too high at " + std::to_string(info.table_count);
  }
  if (info.memory_count > kMaxMemories) {
    return "resource limit exceeded: memory count too high at " + std::to_string(info.memory_count);
  }
  return std::nullopt;
}

// Gives the reason `_start` cannot be called, or nothing when it is exported and takes and returns
// nothing.
std::optional<std::string> start_problem(const WasmModuleInfo& info) {
  if (!info.has_start_export || !info.start_type) return "failed to find function export `_start`";
  if (!info.start_type->params.empty() || !info.start_type->results.empty()) {
    return "type mismatch with parameters: the export `_start` is not a function without parameters "
           "and results";
  }
  return std::nullopt;
}

// The memory the host makes for a run: the module's declared size, growing
// to its declared maximum but never past the limit.
WasmHostMemory host_memory(const WasmModuleInfo& info, const PluginLimits& limits) {
  const std::uint64_t cap = memory_limit_pages(limits);
  const std::uint64_t initial = info.memory_min_pages.value_or(0);
  // An undeclared maximum counts as the cap, 8192 pages for 512 MiB. The caller has already
  // refused an initial size above the cap, so the outer max below cannot lift the result past it.
  const std::uint64_t maximum = info.memory_count == 0 ? 0 : std::min(info.memory_max_pages.value_or(cap), cap);
  return {initial, std::max(initial, maximum)};
}

// Epochs a run may use: one per 10 ms of the limit, at least one.
std::uint64_t deadline_ticks(std::chrono::nanoseconds limit) {
  // Whole milliseconds, then whole ticks: 300 ms gives 30, 15 ms gives 1, and 5 ms would give 0
  // without the floor of one.
  const std::uint64_t ms =
      static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(limit).count());
  return std::max<std::uint64_t>(1, ms / 10);
}

}  // namespace

Error unsupported_abi(std::uint32_t abi) {
  return plugin_error(PluginError::invalid_request("abi " + std::to_string(abi) +
                                                   " is not supported, this host speaks " + std::to_string(HOST_ABI)));
}

std::string stderr_text(const std::string& pipe_contents) { return lossy_utf8(pipe_contents); }

Result<std::string> run_module_output(PluginRuntime& runtime, const ModuleRef& module, std::string request,
                                      UtcTime request_time) {
  const PluginLimits& limits = runtime.limits();
  // Must come before the request is moved into the WASI context, and before the module lookup so
  // that an oversized request costs no compiling.
  if (request.size() > limits.request_bytes) {
    return plugin_error(
        PluginError::invalid_request("request larger than " + std::to_string(limits.request_bytes) + " bytes"));
  }
  WICK_ASSIGN(std::shared_ptr<const PreparedModule> prepared, get_module(runtime, module));

  // Made anew for each run, so pipes and exit code carry nothing over from an earlier one.
  WasiContext wasi(std::move(request), limits.stdout_bytes, time_since_epoch(request_time), sleep_within_deadline);
  // An absolute epoch, read after get_module so that compiling does not use up the run's time. At
  // epoch 1000 with a limit of 300 ms the deadline is 1030.
  const std::uint64_t deadline = runtime.engine().epoch() + deadline_ticks(limits.time_limit);

  WasmRunOutcome outcome;
  // A refusal takes the Failed path and so is reported as a trap, with empty standard error
  // because nothing ran.
  if (auto refusal = instantiation_refusal(prepared->info, limits)) {
    outcome = {WasmRunEnd::Failed, *refusal};
  } else {
    // A problem with `_start` is passed along rather than returned here, so it comes back through
    // the same outcome as other failures.
    outcome = run_wasm_start(runtime.engine(), *prepared->compiled, wasi, host_memory(prepared->info, limits), deadline,
                             start_problem(prepared->info), limits.fuel.has_value());
  }

  switch (outcome.end) {
    case WasmRunEnd::Returned:
      break;
    case WasmRunEnd::Exited:
      // Exited relies on the context holding an exit code. Code 0 counts as success, like a return
      // from `_start`.
      if (*wasi.exit_code != 0) {
        return plugin_error(PluginError::exit(*wasi.exit_code, stderr_text(wasi.stderr_pipe().contents())));
      }
      break;
    case WasmRunEnd::Interrupted:
      return plugin_error(PluginError::timeout(limits.time_limit));
    case WasmRunEnd::OutOfFuel:
      return plugin_error(PluginError::out_of_fuel());
    case WasmRunEnd::Failed:
      return plugin_error(PluginError::trap(outcome.failure, stderr_text(wasi.stderr_pipe().contents())));
  }
  // Reached only after a return or exit 0; on the other paths the standard output is dropped.
  return wasi.stdout_pipe().take();
}

}  // namespace wick
