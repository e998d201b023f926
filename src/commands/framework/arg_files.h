// Files named on the command line: read whole within a bound of their kind
// (core/bounded_read.h), as UTF-8 text or as one JSON document. Failures
// are ordinary command errors "{path}: {message}".
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/bounded_read.h"
#include "core/error.h"
#include "core/json_fwd.h"
#include "core/json_refusal.h"

namespace wick {

// The path is shown as given. A file that is not valid UTF-8 fails too.
Result<std::string> read_text_file(const std::string& path, std::size_t max_bytes = kCommandFileLimit);

// One JSON document, white space allowed after it, nested at most 127 deep.
// A refused text fails with the JSON reader's message, naming the line and
// column.
Result<Json> read_json_file(const std::string& path, std::size_t max_bytes = kCommandFileLimit);

}  // namespace wick
