// The command-line parser over a grammar tree.
//
// Options may stand anywhere after the command word that accepts them;
// global options are accepted after any command word below the one that
// declares them. Each option may be given once unless it is repeatable. Help
// and version requests and every refusal come back as a ParseError holding
// the text to show.
#pragma once

#include <string>
#include <vector>

#include "core/env_lookup.h"
#include "core/error.h"
#include "grammar/command_def.h"
#include "grammar/matches.h"
#include "grammar/parse_error.h"

namespace wick {

// Parses `args` (without the program name); an argument not given takes the
// value of its variable in `env`, the run's environment. The error of a
// failure is a ParseError.
Result<Matches> parse_command_line(const CommandDef& root, const std::vector<std::string>& args, const EnvLookup& env);

// Similarity of two words from 0 to 1 (Jaro); above 0.7 a tip names the
// close word.
double jaro_similarity(std::string_view a, std::string_view b);

}  // namespace wick
