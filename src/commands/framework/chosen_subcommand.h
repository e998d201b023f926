// The subcommand a parse chose, for the readers of families whose grammar
// requires one.
#pragma once

#include <string>

#include "core/error.h"

namespace wick {

class Matches;

struct ChosenSubcommand {
  std::string name;
  const Matches* matches = nullptr;
};

// Fails like the parser when none was chosen (a grammar and reader that
// disagree).
Result<ChosenSubcommand> chosen_subcommand(const Matches& m);

// The value of a required argument the parser has checked.
Result<std::string> required_value(const Matches& m, std::string_view id);

}  // namespace wick
