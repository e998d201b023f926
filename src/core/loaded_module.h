// Shared modules installed beside the program, loaded on first use. Parts
// that bring heavy libraries (the HTTPS stack) live in such modules, so that
// a command that never uses them does not pay for loading and binding those
// libraries at start-up.
#pragma once

#include <string_view>

#include "core/error.h"

namespace wick {

// Loads `file_name` from the directory of the running program (once; a
// module stays loaded) and returns the address of its `symbol`. Only that
// directory is searched: no search path or environment variable can put
// another file in its place. Error: "cannot load {path}: {reason}".
Result<void*> load_module_symbol(std::string_view file_name, const char* symbol);

}  // namespace wick
