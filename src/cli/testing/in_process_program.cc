// The program's body run inside a test program, for the runs that
// WickctlRunner::set_in_process asks for: with the streams, environment and
// working directory the run would have started with, and the program
// entry's handling of SIGPIPE and of exceptions. The environment and the
// working directory reach the body as values: the test program's own stay
// as they are.
#include <signal.h>

#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "api/testing/run_wickctl.h"
#include "cli/main_body.h"
#include "cli/process_io.h"
#include "core/env_lookup.h"
#include "output/byte_stream.h"

namespace wick {
namespace {

// The lookup of an environment given as exec takes it ("NAME=value" each,
// ended by a null pointer): the first entry of the name, as getenv finds it.
EnvLookup lookup_in(char* const* envp) {
  return [envp](const char* name) -> std::optional<std::string> {
    const std::size_t length = std::strlen(name);
    for (char* const* entry = envp; *entry != nullptr; ++entry) {
      const std::string_view text(*entry);
      if (text.size() > length && text.starts_with(name) && text[length] == '=') {
        return std::string(text.substr(length + 1));
      }
    }
    return std::nullopt;
  };
}

}  // namespace
}  // namespace wick

extern "C" int wick_run_program_in_process(const wick::InProcessStart* start) {
  ::signal(SIGPIPE, SIG_IGN);
  wick::FdWriter stderr_writer(start->err, "standard error");
  return wick::run_guarded(stderr_writer, [&] {
    return wick::run_command_line(*start->args, wick::process_io_on(start->in, start->out, start->err, start->cwd),
                                  wick::lookup_in(start->envp));
  });
}
