/*
 * Turns lookups in a parse that may come back empty into results that carry the parser's kind of
 * error.
 */
#include "commands/framework/chosen_subcommand.h"

#include "grammar/matches.h"
#include "grammar/reader_errors.h"

namespace wick {

Result<ChosenSubcommand> chosen_subcommand(const Matches& m) {
  const std::string* name = m.subcommand_name();
  // The name and its matches are both required, so a returned choice has a non-null pointer.
  if (!name || !m.subcommand_matches()) return missing_subcommand();
  return ChosenSubcommand{*name, m.subcommand_matches()};
}

Result<std::string> required_value(const Matches& m, std::string_view id) {
  auto value = m.get_one(id);
  if (!value) return missing_value(id);
  return *value;
}

}  // namespace wick
