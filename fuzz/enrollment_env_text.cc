// The check of an environment text from an enrollment reply: whatever the
// text, an accepted one has LF line ends and no line a service manager
// drops or a shell stops reading at, is accepted again as
// it is, and gives each variable it sets the value of its last line: a
// quoted one the text between its quotes, a bare one no longer than it is
// written. The same text read as a Vector bootstrap is accepted
// exactly when, read as TOML, it sends Vector the token `--reuse` reads.
#include <string>

#include "commands/agent/enroll/reply_values.h"
#include "core/text.h"
#include "fuzz_check.h"
#include "vector_bootstrap_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = wick::fuzz::input_text(data, size);
  wick::fuzz::check_vector_bootstrap(text);
  auto checked = wick::check_reply_environment("env", text);
  if (!checked) return 0;
  FUZZ_CHECK(checked->find('\r') == std::string::npos);
  auto again = wick::check_reply_environment("env", *checked);
  FUZZ_CHECK(again.ok() && *again == *checked);
  const std::vector<std::string_view> lines = wick::split_text(*checked, '\n');
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    FUZZ_CHECK(line.size() <= wick::kEnvLineLimit);
    if (line.empty() || line.front() == '#') continue;
    const std::size_t equals = line.find('=');
    FUZZ_CHECK(equals != std::string_view::npos);
    const std::string_view name = line.substr(0, equals);
    const std::string_view written = line.substr(equals + 1);
    const wick::Result<std::string> value = wick::read_env_value(written);
    FUZZ_CHECK(value.ok());
    const std::string_view quoted = wick::trim_ascii_space(written);
    if (!quoted.empty() && (quoted.front() == '"' || quoted.front() == '\'')) {
      FUZZ_CHECK(quoted.size() >= 2 && quoted.back() == quoted.front());
      FUZZ_CHECK(*value == quoted.substr(1, quoted.size() - 2));
    } else {
      FUZZ_CHECK(value->size() <= written.size());
    }
    FUZZ_CHECK(!wick::shell_assignment_problem(name, *value));
    bool last = true;
    for (std::size_t j = i + 1; j < lines.size(); ++j) {
      if (lines[j].starts_with(std::string(name) + "=")) last = false;
    }
    if (!last) continue;
    const std::optional<std::string> read = wick::env_text_value(*checked, name);
    FUZZ_CHECK(read && *read == *value);
  }
  return 0;
}
