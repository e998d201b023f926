// What a server might send as a new secret token that is no token: text
// that would act on a terminal, change a shell command it is pasted into,
// or pass for a line of the program's own. Shared by the commands that
// show a created token once.
#pragma once

#include <string>
#include <vector>

namespace wick {

// Each as the content of a JSON string; `kind` is the token's prefix
// ("wkt", "wke"), which all but the bare terminal sequence carry.
inline std::vector<std::string> hostile_tokens(const std::string& kind) {
  return {
      kind + R"(_a\nerror: forged)",
      kind + R"(_a\r)",
      kind + R"(_\"a)",
      kind + "_'a",
      kind + "_$(id)",
      kind + "_`id`",
      kind + " a",
      kind + R"(_\u001b[2J)",
      R"(\u001b]52;c;aGk=\u0007)",
      kind + R"(_\u009b)",
  };
}

}  // namespace wick
