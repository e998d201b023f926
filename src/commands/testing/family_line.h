// Runs one command line through a family's own grammar, reader and run
// function, in process: the dispatcher's path without the program entry.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/error.h"

namespace wick {

struct CommandContext;

// `command` names a family's top-level command; `args` start after it. A
// parser refusal is returned as its error (a ParseError cause).
Result<int> run_family_line(const CommandContext& ctx, std::string_view command, const std::vector<std::string>& args);

// One command line run in process against scripted replies, and what it
// must do: the requests in order ("METHOD path"), the JSON bodies of those
// that carry one (in order, compact), the output and the outcome.
struct FamilyCase {
  const char* name;
  std::vector<std::string> args;
  std::vector<std::pair<int, std::string>> replies;
  std::vector<std::string> requests;
  std::vector<std::string> bodies;
  std::string out;
  std::string err;
  // The exit status, or the error text when `error` is set.
  int status = 0;
  std::string error;
  bool json = false;
  // The command's current directory, when not ".".
  std::string cwd = "";
};

// Runs the case with EXPECTs; every failure names the case.
void check_family_case(std::string_view command, const FamilyCase& c);

}  // namespace wick
