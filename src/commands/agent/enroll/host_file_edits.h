// The text editing behind enrollment's changes to files that the agents'
// own packages install: Logstash's `logstash.yml`, the Logstash service's
// environment file and Vector's. Pure: text in, text out; the installers
// read and write the files.
//
// The client owns one managed block in `logstash.yml` and in the Logstash
// environment file: from a line beginning "# BEGIN glimmerwick" through
// the next line beginning "# END glimmerwick". It never writes the markers
// itself; the enrollment reply's blocks carry them. Every returned text
// ends each of the file's own lines with one LF (a CR LF file comes back
// with LF), and the appended block is never changed.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/error.h"

namespace wick {

// The text without its managed blocks. A block without its END line runs
// to the end of the text; callers that must not lose the operator's lines
// check has_unterminated_block first.
std::string replace_managed_block(std::string_view text);

// True when a BEGIN line has no END line after it.
bool has_unterminated_block(std::string_view text);

// The new `logstash.yml`: the operator's lines outside the managed block, a
// blank line, then `settings_block`. Refused with a message when a
// top-level key outside the block is a setting the block owns, when `path`
// or `config` is a top-level key (the owned settings could hide under it
// as a nested map), or when the file or the block holds an unterminated
// managed block.
Result<std::string> apply_logstash_settings(std::string_view yml, std::string_view settings_block);

// The new Logstash environment file: the lines outside the managed block
// that set none of the variables the block sets, then `environment_block`.
// Refused only for an unterminated managed block, in the file or the block.
Result<std::string> apply_environment_block(std::string_view env, std::string_view environment_block);

// False when the line sets GLIMMERWICK_CONFIG_URL, RUBYOPT or SSL_CERT_FILE,
// with or without leading blanks and "export " words.
bool is_unmanaged_env_line(std::string_view line);

// The value of the first line, trimmed, that begins
// "GLIMMERWICK_CONFIG_URL=" (quotes kept); a view into `env`.
std::optional<std::string_view> config_url_from_env(std::string_view env);

// "VECTOR_CONFIG=/etc/vector/glimmerwick.toml\n": points the Vector service
// at the bootstrap.
std::string vector_config_env_line();

// Vector's environment file without its VECTOR_CONFIG lines (after leading
// white space); each kept line ends with LF.
std::string strip_vector_config_lines(std::string_view env);

}  // namespace wick
