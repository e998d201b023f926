// Prints the program's tables of environment variables and files, one row a
// line, "ENVIRONMENT" or "FILES", the name and its text separated by tabs,
// for the manual page's writer: the page lists what the program reads from
// the tables the program and its tests keep.
#include <cstdio>
#include <string_view>

#include "cli/environment_variables.h"
#include "cli/program_files.h"

namespace {

void print_row(std::string_view section, std::string_view name, std::string_view text) {
  std::printf("%.*s\t%.*s\t%.*s\n", static_cast<int>(section.size()), section.data(), static_cast<int>(name.size()),
              name.data(), static_cast<int>(text.size()), text.data());
}

}  // namespace

int main() {
  for (const auto& variable : wick::kEnvironmentVariables) print_row("ENVIRONMENT", variable.name, variable.meaning);
  for (const auto& file : wick::kProgramFiles) print_row("FILES", file.path, file.holds);
  return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}
