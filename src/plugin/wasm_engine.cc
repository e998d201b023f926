#include "plugin/wasm_engine.h"

#include <algorithm>
#include <thread>
#include <utility>

#include "engine/engine_module.h"
#include "plugin/wasm_binary.h"

namespace wick {

struct WasmEngine::ActiveRun {
  void* context = nullptr;
  std::uint64_t deadline = 0;
  std::atomic<bool> expired{false};
};

namespace {

constexpr const char* kEngineCouldNotStart = "the WebAssembly engine could not be initialised";

thread_local WasmEngine::ActiveRun* t_current_run = nullptr;

bool has_wasm_header(std::span<const std::uint8_t> bytes) {
  static constexpr std::uint8_t kMagic[4] = {0x00, 0x61, 0x73, 0x6d};
  return bytes.size() >= 8 && std::equal(kMagic, kMagic + 4, bytes.begin());
}

}  // namespace

Result<std::shared_ptr<WasmEngine>> WasmEngine::create() {
  WICK_ASSIGN(const EngineModule* module, engine_module());
  if (!module->wasm_ready()) return Error(kEngineCouldNotStart);
  return std::shared_ptr<WasmEngine>(new WasmEngine());
}

void WasmEngine::advance_epoch() {
  const std::uint64_t now = epoch_.fetch_add(1) + 1;
  std::lock_guard<std::mutex> lock(runs_mutex_);
  for (ActiveRun* run : runs_) {
    if (now < run->deadline) continue;
    run->expired = true;
    // Asked again on every tick until the run ends: a request that arrives
    // while the instance is still being created reaches no running code and
    // is lost. A run exists only once the module is loaded.
    (*engine_module())->interrupt(run->context);
  }
}

void WasmEngine::add_run(ActiveRun* run) {
  std::lock_guard<std::mutex> lock(runs_mutex_);
  runs_.push_back(run);
}

void WasmEngine::remove_run(ActiveRun* run) {
  std::lock_guard<std::mutex> lock(runs_mutex_);
  runs_.erase(std::remove(runs_.begin(), runs_.end(), run), runs_.end());
}

Result<std::shared_ptr<const CompiledWasm>> compile_wasm(std::span<const std::uint8_t> bytes) {
  WICK_ASSIGN(const EngineModule* module, engine_module());
  return module->compile(bytes);
}

std::string wasm_engine_build_id() {
  auto module = engine_module();
  if (!module) return {};
  return (*module)->build_id();
}

Result<SerialisedWasm> compile_wasm_serialised(std::span<const std::uint8_t> bytes) {
  WICK_ASSIGN(const EngineModule* module, engine_module());
  // The streaming compiler, the only one that gives a serialised form,
  // waits for the rest of a section that the bytes cut short and never
  // settles; such bytes get the engine's verdict from the plain compilation
  // instead.
  if (has_wasm_header(bytes) && !split_wasm_sections(bytes)) {
    WICK_ASSIGN(std::shared_ptr<const CompiledWasm> compiled, module->compile(bytes));
    return SerialisedWasm{std::move(compiled), std::nullopt};
  }
  return module->compile_serialised(bytes);
}

Result<std::shared_ptr<const CompiledWasm>> load_wasm_serialised(std::span<const std::uint8_t> encoding) {
  WICK_ASSIGN(const EngineModule* module, engine_module());
  return module->load_serialised(encoding);
}

bool sleep_within_deadline(std::chrono::nanoseconds d) {
  const auto until = std::chrono::steady_clock::now() + d;
  for (;;) {
    WasmEngine::ActiveRun* run = t_current_run;
    if (run != nullptr && run->expired.load()) return false;
    const auto now = std::chrono::steady_clock::now();
    if (now >= until) return true;
    std::this_thread::sleep_for(std::min<std::chrono::nanoseconds>(until - now, std::chrono::milliseconds(2)));
  }
}

WasmRunOutcome run_wasm_start(WasmEngine& engine, const CompiledWasm& module, WasiContext& wasi,
                              const WasmHostMemory& memory, std::uint64_t deadline_epoch,
                              const std::optional<std::string>& start_problem, bool fuel_metered) {
  auto loaded = engine_module();
  if (!loaded) return {WasmRunEnd::Failed, loaded.error().to_string()};
  const EngineModule& engine_code = **loaded;
  WasmEngine::ActiveRun active;
  active.context = engine_code.thread_context();
  if (active.context == nullptr) return {WasmRunEnd::Failed, kEngineCouldNotStart};
  active.deadline = deadline_epoch;

  struct Scope {
    WasmEngine& engine;
    WasmEngine::ActiveRun* run;
    Scope(WasmEngine& e, WasmEngine::ActiveRun* r) : engine(e), run(r) {
      t_current_run = r;
      e.add_run(r);
    }
    ~Scope() {
      engine.remove_run(run);
      t_current_run = nullptr;
    }
  } scope(engine, &active);
  // A deadline already behind the counter (a limit under one tick, or a
  // slow start) still stops the run: the next tick asks for the interrupt.
  if (engine.epoch() >= deadline_epoch) active.expired = true;
  return engine_code.run_start(module, wasi, wasi_functions(), memory, active.expired, start_problem, fuel_metered);
}

}  // namespace wick
