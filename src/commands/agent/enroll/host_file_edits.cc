/*
 * Edits the text of host configuration files in memory, keeping a marked block in them up to date.
 * Both apply functions work in the same order: refuse an unterminated block, strip the old block,
 * deal with settings outside it that clash, then append the new one. A clash in logstash.yml is
 * refused, while in an environment file the clashing line is dropped. Kept lines pass through
 * for_each_line and are written back with LF, so CR LF endings and a missing final LF do not
 * survive an edit.
 */
#include "commands/agent/enroll/host_file_edits.h"

#include <array>

#include "core/text.h"

namespace wick {
namespace {

constexpr std::string_view kBegin = "# BEGIN glimmerwick";
constexpr std::string_view kEnd = "# END glimmerwick";
constexpr std::array<std::string_view, 5> kOwnedSettings = {"path.config", "config.string", "config.reload.automatic",
                                                            "config.reload.interval", "config.support_escapes"};
constexpr std::array<std::string_view, 2> kNestedMapKeys = {"path", "config"};
// The '=' is part of each entry, so a longer name such as RUBYOPT_EXTRA= does not match.
constexpr std::array<std::string_view, 3> kManagedVariables = {"GLIMMERWICK_CONFIG_URL=", "RUBYOPT=", "SSL_CERT_FILE="};

bool starts_with(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// Calls `each` with every line of `text`: split at LF, a CR right before
// the LF dropped, a last line without LF included, none for "".
template <class F>
void for_each_line(std::string_view text, F&& each) {
  while (!text.empty()) {
    const std::size_t lf = text.find('\n');
    std::string_view line = text.substr(0, lf);
    if (lf != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    each(line);
    if (lf == std::string_view::npos) break;
    text.remove_prefix(lf + 1);
  }
}

bool ends_with_two_lfs(std::string_view text) { return text.size() >= 2 && text.substr(text.size() - 2) == "\n\n"; }

// The top-level key a `logstash.yml` line sets, if any.
std::optional<std::string_view> top_level_key(std::string_view line) {
  line = line.substr(0, line.find('#'));
  // An indented line belongs to a map or list above it, so it sets no top-level key; a line that
  // is all comment is empty by now.
  if (line.empty() || line.front() == ' ' || line.front() == '\t') return std::nullopt;
  const std::size_t colon = line.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  // Quotes are peeled off so that `"path.config": x` is recognised as path.config.
  std::string_view key = trim_ascii_space(line.substr(0, colon));
  while (!key.empty() && (key.front() == '"' || key.front() == '\'')) key.remove_prefix(1);
  while (!key.empty() && (key.back() == '"' || key.back() == '\'')) key.remove_suffix(1);
  return key;
}

std::string owned_settings_list() {
  std::string list;
  for (std::string_view s : kOwnedSettings) {
    if (!list.empty()) list += ", ";
    list += s;
  }
  return list;
}

std::optional<std::string> refusal_for_key(std::string_view key) {
  for (std::string_view nested : kNestedMapKeys) {
    // Whole keys are compared: `path:` is refused, while the flat `path.data:` passes.
    if (key == nested) {
      const std::string k(key);
      return "logstash.yml has a nested " + k + ": map; write its settings flat (" + k +
             ".\u2026) so Glimmerwick can own " + owned_settings_list();
    }
  }
  for (std::string_view owned : kOwnedSettings) {
    if (key == owned) return std::string(key) + " is set in logstash.yml; remove it, Glimmerwick sets it";
  }
  return std::nullopt;
}

// The old text is checked because stripping from a BEGIN without END would delete everything to
// the end of the file; the new block, because the next edit would meet the same problem.
Status check_terminated(std::string_view text, std::string_view block) {
  if (has_unterminated_block(text) || has_unterminated_block(block)) return Error("unterminated managed block");
  return {};
}

}  // namespace

// Only removes: the callers append the new block. "a\n# BEGIN glimmerwick\nb\n# END
// glimmerwick\nc" becomes "a\nc\n". Several blocks are all removed, and an END with no BEGIN
// before it is kept as an ordinary line.
std::string replace_managed_block(std::string_view text) {
  std::string out;
  // One byte more than the input, for the LF a last line may lack.
  out.reserve(text.size() + 1);
  bool inside = false;
  for_each_line(text, [&](std::string_view line) {
    if (starts_with(line, kBegin)) {
      inside = true;
    } else if (inside) {
      if (starts_with(line, kEnd)) inside = false;
    } else {
      out.append(line);
      out += '\n';
    }
  });
  return out;
}

// Must follow markers just as replace_managed_block does, since its answer decides whether that
// function may run.
bool has_unterminated_block(std::string_view text) {
  bool inside = false;
  for_each_line(text, [&](std::string_view line) {
    if (starts_with(line, kBegin)) {
      inside = true;
    } else if (inside && starts_with(line, kEnd)) {
      inside = false;
    }
  });
  return inside;
}

Result<std::string> apply_logstash_settings(std::string_view yml, std::string_view settings_block) {
  WICK_TRY(check_terminated(yml, settings_block));
  std::string kept = replace_managed_block(yml);
  std::optional<std::string> refusal;
  // Looks at the text without the old block, so settings inside that block do not count as the
  // operator's own.
  for_each_line(kept, [&](std::string_view line) {
    // for_each_line cannot be stopped early, so later lines are skipped to keep the first refusal.
    if (refusal) return;
    if (auto key = top_level_key(line)) refusal = refusal_for_key(*key);
  });
  if (refusal) return Error(std::move(*refusal));
  // Puts a blank line before the block. Once it is there it is not added again, so repeated edits
  // do not pile up blank lines.
  if (!kept.empty() && !ends_with_two_lfs(kept)) kept += '\n';
  kept.append(settings_block);
  return kept;
}

Result<std::string> apply_environment_block(std::string_view env, std::string_view environment_block) {
  WICK_TRY(check_terminated(env, environment_block));
  const std::string outside = replace_managed_block(env);
  std::string out;
  out.reserve(outside.size() + environment_block.size());
  for_each_line(outside, [&](std::string_view line) {
    // Drops assignments left outside the block, so that those in the new block do not compete with
    // them.
    if (!is_unmanaged_env_line(line)) return;
    out.append(line);
    out += '\n';
  });
  out.append(environment_block);
  return out;
}

// Leading space and `export ` are skipped before comparing, so `  export RUBYOPT=-W0` counts as
// managed; a commented-out `#RUBYOPT=` does not.
bool is_unmanaged_env_line(std::string_view line) {
  while (!line.empty() && is_ascii_space(line.front())) line.remove_prefix(1);
  while (starts_with(line, "export ")) line.remove_prefix(7);
  for (std::string_view variable : kManagedVariables) {
    if (starts_with(line, variable)) return false;
  }
  return true;
}

// The first matching line wins, and an empty value gives an empty view rather than nothing. The
// view points into `env`, which must outlive it.
std::optional<std::string_view> config_url_from_env(std::string_view env) {
  constexpr std::string_view kKey = "GLIMMERWICK_CONFIG_URL=";
  std::optional<std::string_view> url;
  for_each_line(env, [&](std::string_view line) {
    if (url) return;
    line = trim_ascii_space(line);
    if (starts_with(line, kKey)) url = line.substr(kKey.size());
  });
  return url;
}

// Ends in LF, so it can directly follow the output of strip_vector_config_lines, which is empty or
// ends in LF too.
std::string vector_config_env_line() { return "VECTOR_CONFIG=/etc/vector/glimmerwick.toml\n"; }

std::string strip_vector_config_lines(std::string_view env) {
  std::string out;
  out.reserve(env.size() + 1);
  for_each_line(env, [&](std::string_view line) {
    // The comparison uses a copy without indentation; a kept line is written with its own.
    std::string_view rest = line;
    while (!rest.empty() && is_ascii_space(rest.front())) rest.remove_prefix(1);
    if (starts_with(rest, "VECTOR_CONFIG=")) return;
    out.append(line);
    out += '\n';
  });
  return out;
}

}  // namespace wick
