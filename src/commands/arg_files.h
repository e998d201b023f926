// Files named on the command line: read whole, as UTF-8 text or as one JSON
// document. Failures are ordinary command errors "{path}: {message}".
#pragma once

#include <cstddef>
#include <limits>
#include <string>
#include <string_view>

#include "core/error.h"
#include "core/json_fwd.h"

namespace wick {

// The whole file as bytes, refused past `max_bytes`; a failure is the
// system's message alone.
Result<std::string> read_file_bytes(const std::string& path,
                                    std::size_t max_bytes = std::numeric_limits<std::size_t>::max());

// The path is shown as given. A file that is not valid UTF-8 fails too.
Result<std::string> read_text_file(const std::string& path);

// Why the bounded JSON reader refuses `text`, in the JSON library's words
// where it has them ("parse error at line 1, column 2: ..."); for a text it
// accepts the answer is meaningless.
std::string json_refusal(std::string_view text);

// One JSON document, white space allowed after it, nested at most 127 deep.
// A refused text fails with the JSON reader's message, naming the line and
// column.
Result<Json> read_json_file(const std::string& path);

}  // namespace wick
