// What Vector reads of the bootstrap an enrollment writes for it: the
// values of its Authorization headers, read as the TOML the bootstrap is,
// so that the text is held to what Vector loads rather than to how its
// lines look.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wick {

struct BootstrapHeaders {
  // False when the text is not TOML, which Vector refuses to load;
  // `error_line` is then the line the parser stopped on, when it says.
  bool parsed = false;
  std::optional<std::uint32_t> error_line;
  // The value of every key named Authorization, ASCII case ignored as in
  // header names, in any table or array of tables: the text of a string,
  // nothing for a value of another type.
  std::vector<std::optional<std::string>> authorization;
};

BootstrapHeaders read_bootstrap_headers(std::string_view bootstrap);

}  // namespace wick
