/*
 * Builds and tears down the runtime. A background thread advances the engine's epoch, which run
 * deadlines are measured against, and shares a stop flag with the runtime that owns it.
 */
#include "plugin/plugin_runtime.h"

#include <pthread.h>

#include <chrono>
#include <filesystem>
#include <system_error>

#include "plugin/plugin_error.h"
#include "plugin/wasm_engine.h"

namespace wick {

void epoch_ticker(std::shared_ptr<std::atomic<bool>> stop_epoch, std::shared_ptr<WasmEngine> engine) {
  // The flag is read once per tick, so stopping can take about 10 ms.
  while (!stop_epoch->load()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    engine->advance_epoch();
  }
}

Result<std::unique_ptr<PluginRuntime>> new_plugin_runtime(PluginLimits limits) {
  auto engine = WasmEngine::create();
  if (!engine) return plugin_error(PluginError::compile(engine.error().to_string()));
  if (limits.module_cache_dir) {
    std::error_code ec;
    std::filesystem::create_directories(*limits.module_cache_dir, ec);
    if (ec) return plugin_error(PluginError::cache(*limits.module_cache_dir, ec));
  }
  // Owned from here on, so a failed thread start below still runs the destructor.
  std::unique_ptr<PluginRuntime> runtime(new PluginRuntime());
  runtime->limits_ = std::move(limits);
  runtime->engine_ = std::move(engine).value();
  // Set before the thread starts, because the thread reads it at once.
  runtime->stop_epoch_ = std::make_shared<std::atomic<bool>>(false);
  try {
    runtime->epoch_thread_.emplace(epoch_ticker, runtime->stop_epoch_, runtime->engine_);
  } catch (const std::system_error& e) {
    return plugin_error(PluginError::compile(std::string("starting the epoch thread: ") + e.code().message()));
  }
  pthread_setname_np(runtime->epoch_thread_->native_handle(), "gw-wasm-epoch");
  return runtime;
}

PluginRuntime::~PluginRuntime() {
  // The flag must be set before the join, or the join would never return. Both members may be
  // empty if creation failed midway.
  if (stop_epoch_) stop_epoch_->store(true);
  if (epoch_thread_ && epoch_thread_->joinable()) epoch_thread_->join();
}

}  // namespace wick
