/*
 * Walks the parsed TOML tree depth first and gathers Authorization values into one list; only the
 * callback for a parsed tree sets `parsed` and fills that list.
 */
#include "commands/agent/enroll/bootstrap_headers.h"

#include "core/text.h"
#include "spec/toml_tree.h"

namespace wick {
namespace {

bool is_authorization(std::string_view key) { return ascii_lower(key) == "authorization"; }

// Runs on the parser's large-stack thread, which holds the deepest tree a
// text can spell.
void collect(const toml::node& node, std::vector<std::optional<std::string>>& values) {
  if (const toml::table* table = node.as_table()) {
    for (auto&& [key, child] : *table) {
      if (is_authorization(key.str())) {
        const toml::value<std::string>* text = child.as_string();
        // A non-string still adds an entry: `Authorization = 5` gives one empty optional, which
        // keeps it distinct from an absent header.
        values.push_back(text != nullptr ? std::optional<std::string>(text->get()) : std::nullopt);
      }
      // Descends under a matching key too, so an Authorization table adds its empty entry first,
      // then any matches inside it.
      collect(child, values);
    }
  } else if (const toml::array* array = node.as_array()) {
    for (const toml::node& element : *array) collect(element, values);
  }
}

}  // namespace

BootstrapHeaders read_bootstrap_headers(std::string_view bootstrap) {
  BootstrapHeaders headers;
  visit_parsed_toml(
      bootstrap,
      [&](const toml::table& root) {
        headers.parsed = true;
        collect(root, headers.authorization);
      },
      [&](const TomlSyntaxError& error) { headers.error_line = syntax_error_line(bootstrap, error); });
  return headers;
}

}  // namespace wick
