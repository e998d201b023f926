// A command line the parser refuses, or a help or version request, with the
// text to show for it.
#pragma once

#include <string>

#include "core/error.h"

namespace wick {

enum class ParseErrorKind {
  kHelp,                     // --help, -h, the help subcommand
  kVersion,                  // --version, -V
  kHelpForMissingArguments,  // a command that needs a subcommand given nothing
  kUnknownArgument,
  kInvalidSubcommand,
  kInvalidValue,
  kEmptyValue,
  kTooManyValues,
  kArgumentConflict,
  kUsedMultipleTimes,
  kMissingRequiredArgument,
  kMissingSubcommand,
  kInvalidUtf8,
};

class ParseError final : public ErrorCause {
 public:
  ParseError(ParseErrorKind kind, std::string text) : kind_(kind), text_(std::move(text)) {}

  ParseErrorKind kind() const { return kind_; }
  // The whole text to show, ending in a line break.
  const std::string& text() const { return text_; }
  std::string message() const override { return text_; }
  // Help and version requests go to standard output with status 0.
  bool is_request() const { return kind_ == ParseErrorKind::kHelp || kind_ == ParseErrorKind::kVersion; }
  int exit_status() const { return is_request() ? 0 : 2; }

 private:
  ParseErrorKind kind_;
  std::string text_;
};

}  // namespace wick
