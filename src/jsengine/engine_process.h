// The JavaScript engine's process-wide set-up, shared by every area that
// makes engine contexts (the plug-in host, the journey script check).
#pragma once

namespace wick {

// Initialises the engine once per process, under a lock, and arranges its
// shutdown at process exit. True when the engine is usable; a failed start
// is not retried. Contexts must be made only after this returned true, and
// be destroyed before the process exits.
bool engine_process_ready();

}  // namespace wick
