// The text of a validation finding, as printed after validation and under
// an API error.
#pragma once

#include <cstddef>
#include <string>

#include "core/diagnostic.h"

namespace wick {

// How far the further lines of a finding's message are indented.
inline constexpr std::size_t kDiagnosticContinuation = 4;

// "{severity} [{level}] {location}: {message} ({code})", or without the
// location part when the finding has none; no line end after it. Every
// part is one line (a line feed in it written `\n`) but the message, whose
// further lines are indented kDiagnosticContinuation spaces: a server's
// message may be made of lines, and none of them begins at the margin.
// Each part, the message too, shows at most its start and its size, as
// core/shown_text.h shows a text from outside.
std::string format_diagnostic(const Diagnostic& diagnostic);

// "unreadable {which}: {reason}", one line: the reason may quote the
// server's text; then, when any member reads, "; it reads: " and those
// members as a readable finding shows them ("{severity} [{level}]
// {location}: {message} ({code})", each part that is there), escaped as
// format_diagnostic escapes them, so that what the finding says is not
// lost with its unreadable part.
std::string format_unreadable_diagnostic(const UnreadableDiagnostic& unreadable);

}  // namespace wick
