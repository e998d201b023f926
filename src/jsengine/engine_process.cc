#include "jsengine/engine_process.h"

#include <cstdlib>
#include <mutex>

#include <js/Initialization.h>

namespace wick {
namespace {

std::mutex g_mutex;
bool g_started = false;
bool g_ok = false;

// Registered with atexit only after a successful start, so it runs after
// the destructors of every static and thread-local object constructed
// before it (contexts included) and on every exit path that runs them:
// returning from main and std::exit alike.
void shut_down_engine() { JS_ShutDown(); }

}  // namespace

bool engine_process_ready() {
  std::lock_guard lock(g_mutex);
  if (!g_started) {
    g_started = true;
    g_ok = JS_Init();
    if (g_ok) std::atexit(shut_down_engine);
  }
  return g_ok;
}

}  // namespace wick
