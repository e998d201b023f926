// What the enrollment fuzz targets hold of a text read as a Vector
// bootstrap: read as TOML on its own (the spec files' reader, into JSON),
// every key named Authorization, in whatever table or array, must send the
// token `--reuse` reads from the text's header line, and there must be one;
// that token holds no '$', which Vector reads as an environment variable.
// A text for which that holds, and only such a text, is accepted.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "commands/agent/enroll/credential_text.h"
#include "commands/agent/enroll/reuse_token.h"
#include "core/json.h"
#include "core/text.h"
#include "fuzz_check.h"
#include "spec/toml_reader.h"

namespace wick::fuzz {

// Counts the Authorization members below `value`; false as soon as one is
// not `sent`.
inline bool headers_send(const Json& value, const std::string& sent, int& seen) {
  if (value.is_object()) {
    for (auto it = value.begin(); it != value.end(); ++it) {
      if (ascii_lower(it.key()) == "authorization") {
        ++seen;
        if (it.value() != Json(sent)) return false;
      }
      if (!headers_send(it.value(), sent, seen)) return false;
    }
  } else if (value.is_array()) {
    for (const Json& element : value) {
      if (!headers_send(element, sent, seen)) return false;
    }
  }
  return true;
}

inline void check_vector_bootstrap(std::string_view text) {
  const bool accepted = check_credential_text(EnrollKind::Vector, text, true).ok();
  const std::optional<std::string> read_back = reuse_token(EnrollKind::Vector, text);
  if (accepted) FUZZ_CHECK(read_back && !read_back->empty());
  const Result<Json> document = read_spec_toml(text);
  // That reader also refuses TOML a spec file cannot hold (dates, texts
  // past its bounds): it decides nothing about those.
  if (!document) return;
  int seen = 0;
  const bool same = read_back && read_back->find('$') == std::string::npos &&
                    headers_send(*document, "Bearer " + *read_back, seen) && seen > 0;
  FUZZ_CHECK(accepted == same);
}

}  // namespace wick::fuzz
