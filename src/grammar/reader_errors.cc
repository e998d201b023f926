/*
 * Builds the errors a reader returns, wrapping a ParseError whose text gets the "error: " prefix
 * and a closing newline in one helper, so messages are passed without either.
 */
#include "grammar/reader_errors.h"

#include <string>

#include "grammar/matches.h"
#include "grammar/parse_error.h"

namespace wick {
namespace {

Error reader_error(ParseErrorKind kind, const std::string& message) {
  return Error(ParseError(kind, "error: " + message + "\n"));
}

}  // namespace

Error missing_subcommand() {
  return reader_error(ParseErrorKind::kMissingSubcommand, "a subcommand is required but one was not provided");
}

Error unrecognized_subcommand(std::string_view name) {
  return reader_error(ParseErrorKind::kInvalidSubcommand,
                      "the subcommand '" + std::string(name) + "' wasn't recognized");
}

Error missing_value(std::string_view field) {
  return reader_error(ParseErrorKind::kMissingRequiredArgument,
                      "the following required argument was not provided: " + std::string(field));
}

Result<bool> read_flag(const Matches& m, std::string_view id) {
  // Absence is an error rather than false: a flag that was not typed is still contained, holding
  // false.
  if (!m.contains(id)) return missing_value(id);
  return m.get_flag(id);
}

}  // namespace wick
