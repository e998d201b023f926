/*
 * Recovers the token from the text of an earlier enrollment file and builds the GET that tries it.
 * Telegraf and vector files are scanned line by line for a prefix, while logstash takes the token
 * out of a config URL. No file is read and no request is sent here: the probe goes back to the
 * caller.
 */
#include "commands/agent/enroll/reuse_token.h"

#include "api/path_segment.h"
#include "commands/agent/enroll/config_url.h"
#include "commands/agent/enroll/host_file_edits.h"
#include "core/text.h"

namespace wick {
namespace {

// The rest of the first line that `matches` accepts after `prefix`.
template <class Prepare>
std::optional<std::string_view> rest_of_first_line(std::string_view text, std::string_view prefix, Prepare prepare) {
  while (!text.empty()) {
    const std::size_t lf = text.find('\n');
    // Without a line feed, lf is npos and substr gives all the remaining text, so an unterminated
    // last line is still tested.
    const std::string_view line = prepare(text.substr(0, lf));
    if (line.starts_with(prefix)) return line.substr(prefix.size());
    // npos + 1 wraps to 0, so without this break an unmatched last line would be tested forever.
    if (lf == std::string_view::npos) break;
    text.remove_prefix(lf + 1);
  }
  return std::nullopt;
}

std::optional<std::string> non_empty(std::optional<std::string_view> token) {
  if (!token || token->empty()) return std::nullopt;
  return std::string(*token);
}

}  // namespace

std::optional<std::string> reuse_token(EnrollKind kind, std::string_view file_text) {
  switch (kind) {
    case EnrollKind::Telegraf: {
      auto rest = rest_of_first_line(file_text, "TELEGRAF_CONTROLLER_TOKEN=", [](std::string_view l) { return l; });
      if (rest) rest = trim_ascii_space(*rest);
      return non_empty(rest);
    }
    case EnrollKind::Vector: {
      // Trimming before the match admits an indented line and leaves the closing quote last: a
      // line ending in Bearer abc" gives abc", which the loop below cuts to abc.
      auto rest = rest_of_first_line(file_text, "Authorization = \"Bearer ", trim_ascii_space);
      if (rest) {
        while (!rest->empty() && rest->back() == '"') rest->remove_suffix(1);
      }
      return non_empty(rest);
    }
    case EnrollKind::Logstash: {
      // A token it finds is never empty: it is the agent token prefix and more.
      auto url = config_url_from_env(file_text);
      return url ? logstash_token_from_url(*url) : std::nullopt;
    }
    case EnrollKind::GlimmerwickAgent:
      return std::nullopt;
  }
  return std::nullopt;
}

ApiRequest reuse_probe(EnrollKind kind, const std::string& token) {
  if (kind == EnrollKind::Logstash) {
    ApiRequest probe(HttpMethod::Get, "/agent/v1/logstash/" + encode_path_segment(token) + "/pipeline.conf");
    probe.shown_path = "/agent/v1/logstash/<token>/pipeline.conf";
    return probe;
  }
  ApiRequest probe(HttpMethod::Get, "/agent/v1/" + std::string(ValueEnum<EnrollKind>::name(kind)) + "/config");
  probe.headers.emplace_back("authorization", "Bearer " + token);
  return probe;
}

}  // namespace wick
