// One plug-in runtime: the engine set up for the limits, the in-memory cache
// of prepared modules, and the epoch thread that drives run time-outs. A
// runtime serves one command and is destroyed with it.
#pragma once

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <thread>
#include <unordered_map>

#include "core/error.h"
#include "plugin/module_id.h"
#include "plugin/plugin_limits.h"
#include "plugin/prepared_module.h"

namespace wick {

class WasmEngine;

// The in-memory module cache: `order` holds exactly the keys of `map`,
// oldest first.
struct ModuleMap {
  std::deque<ModuleId> order;
  std::unordered_map<ModuleId, std::shared_ptr<const PreparedModule>, ModuleIdHash> map;
};

class PluginRuntime {
 public:
  PluginRuntime(const PluginRuntime&) = delete;
  PluginRuntime& operator=(const PluginRuntime&) = delete;
  // Stops and joins the epoch thread before anything else is released.
  ~PluginRuntime();

  const PluginLimits& limits() const { return limits_; }
  WasmEngine& engine() const { return *engine_; }

  // Lock order: `compile_lock` first, then `modules_lock`.
  mutable std::shared_mutex modules_lock;
  ModuleMap modules;
  std::mutex compile_lock;

 private:
  friend Result<std::unique_ptr<PluginRuntime>> new_plugin_runtime(PluginLimits limits);
  PluginRuntime() = default;

  PluginLimits limits_;
  std::shared_ptr<WasmEngine> engine_;
  std::shared_ptr<std::atomic<bool>> stop_epoch_;
  std::optional<std::thread> epoch_thread_;
};

// Creates the engine, the cache directory (when the limits name one) and
// the epoch thread "gw-wasm-epoch".
Result<std::unique_ptr<PluginRuntime>> new_plugin_runtime(PluginLimits limits);

// Body of the epoch thread: every 10 ms, advance the engine's epoch, until
// `stop_epoch` turns true.
void epoch_ticker(std::shared_ptr<std::atomic<bool>> stop_epoch, std::shared_ptr<WasmEngine> engine);

}  // namespace wick
