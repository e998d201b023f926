// The command line: NUL bytes separate the arguments. Any arguments are
// parsed or refused with a parse error, and a parse is read into the
// command record without an exception. The grammar the program parses
// with, whose commands are built as the command line reaches them, answers
// as the complete grammar does.
#include <string>
#include <vector>

#include "cli/cli_grammar.h"
#include "core/testing/variables.h"
#include "fuzz_check.h"
#include "grammar/parse_error.h"
#include "grammar/parser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const wick::CommandDef grammar = wick::cli_command_on_demand();
  static const wick::CommandDef complete = wick::cli_command();
  std::vector<std::string> args;
  std::string_view text = wick::fuzz::input_text(data, size);
  while (!text.empty()) {
    std::size_t end = text.find('\0');
    args.emplace_back(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  auto matches = wick::parse_command_line(grammar, args, wick::no_variables);
  const auto reference = wick::parse_command_line(complete, args, wick::no_variables);
  FUZZ_CHECK(matches.ok() == reference.ok());
  if (!matches) {
    FUZZ_CHECK(matches.error().cause<wick::ParseError>() != nullptr);
    FUZZ_CHECK(matches.error().to_string() == reference.error().to_string());
    return 0;
  }
  (void)wick::cli_from_matches(*matches);
  return 0;
}
