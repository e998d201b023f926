// Whether the text an enrollment writes for the agent carries the
// credential that `agent enroll --reuse` later reads back from it: the
// check that keeps a reply without a usable credential from replacing a
// working `--out` file.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/error.h"
#include "grammar/value_enums.h"

namespace wick {

// The text as it is about to be written: Telegraf's environment text and
// Logstash's environment block after check_reply_environment, Vector's
// bootstrap. Accepted when reuse_token finds a token in it and, for the
// environment texts, that token is the value a service manager gives the
// variable that holds it (TELEGRAF_CONTROLLER_TOKEN; the token in
// GLIMMERWICK_CONFIG_URL, a URL without a '%' in its token),
// so that the probe presents the agent's own token; for the bootstrap, that
// token is what every Authorization header Vector reads from the bootstrap
// as TOML sends (bootstrap_headers.h), with no '$' in it, which Vector
// reads as an environment variable, and a text that is not TOML is
// refused. Refused with "the enrollment response's {member} has no ..." or
// "... sets {NAME} ..." naming the reply member; glimmerwick-agent texts,
// which `--reuse` does not read, are accepted. A Logstash config URL with
// its token before "/pipeline.conf" and a query or fragment after it, from
// which the agent fetches but `--reuse` reads no token, is accepted unless
// the enrollment runs with `--reuse` (`reuse`), which would enroll the host
// anew at every later run. Gives what the operator should know of a text
// it accepts: for that URL, "the enrollment response's environment sets
// GLIMMERWICK_CONFIG_URL with a '?' or '#' after its /pipeline.conf, where
// --reuse does not read the token: a later run with --reuse enrolls the
// host anew"; nothing else.
Result<std::optional<std::string>> check_credential_text(EnrollKind kind, std::string_view text, bool reuse);

// Whether the config URL of the Logstash `--out` file that `--reuse`
// reads back is one the agent can fetch from (read_config_url). The file is
// the operator's: one that names no such place is refused before any
// request is sent, rather than enrolling the host anew for it. Refused with
// "{path} sets GLIMMERWICK_CONFIG_URL to a URL {why}, which the agent
// cannot fetch its pipeline from: correct the line, or remove the file to
// enroll anew"; a file without the line, or with the URL in quotes, passes.
Status check_reuse_config_url(std::string_view path, std::string_view file_text);

// Whether the probe `--reuse` would send to `agent_url` with the token that
// check_credential_text found in `text` fits the transport's request head
// (api/request_head.h): a token too long for it would leave a file that no
// later run could check. Refused with "the enrollment response's {member}
// holds a token too long for the --reuse probe: the request head is {n}
// bytes, longer than the 131072 bytes the HTTP library sends whole", or
// "the enrollment response's token is too long ..." where the member is the
// token.
Status check_reuse_probe(EnrollKind kind, std::string_view member, std::string_view text, std::string_view agent_url);

}  // namespace wick
