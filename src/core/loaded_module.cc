#include "core/loaded_module.h"

#include <dlfcn.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace wick {

Result<void*> load_module_symbol(std::string_view file_name, const char* symbol) {
  std::error_code ec;
  // The program file itself, whatever link it was started through: an
  // installed bin/wickctl -> ../lib/wickctl/wickctl finds its modules in
  // lib/wickctl/, never beside the link.
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return Error("cannot find the program's own directory: " + ec.message());
  const std::string path = (program.parent_path() / file_name).string();
  // RTLD_NOW: a module that cannot bind fails here, not at its first call.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) return Error("cannot load " + path + ": " + dlerror());
  void* address = dlsym(handle, symbol);
  if (!address) return Error("cannot load " + path + ": no " + symbol + " in it");
  return address;
}

}  // namespace wick
