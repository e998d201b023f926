#include "commands/spec/shared/sparse_skipped.h"

#include "commands/framework/command_context.h"
#include "output/print.h"
#include "output/terminal_text.h"

namespace wick {

void warn_sparse_skipped(const CommandContext& ctx, std::int64_t revision, const std::vector<std::string>& names) {
  // The name is the server's: escaped, a line feed included.
  for (const std::string& name : names) {
    print_stderr_line(
        ctx, "warning: r" + std::to_string(revision) + ": skipped the sparse archive member " + terminal_text(name));
  }
}

}  // namespace wick
