// The agent token an earlier enrollment left in its `--out` file, which
// `agent enroll --reuse` presents to the listener before enrolling anew.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "api/http_message.h"
#include "grammar/value_enums.h"

namespace wick {

// Telegraf: the value of the first "TELEGRAF_CONTROLLER_TOKEN=" line,
// trimmed. Vector: the bearer token of the bootstrap's authorization line.
// Logstash: the token in the GLIMMERWICK_CONFIG_URL of the environment
// block. Nothing when the file holds none (an empty token counts as none);
// glimmerwick-agent files hold none.
std::optional<std::string> reuse_token(EnrollKind kind, std::string_view file_text);

// The request that asks the listener whether `token` still counts: GET
// "/agent/v1/{kind}/config" with "authorization" "Bearer {token}", or for
// logstash GET "/agent/v1/logstash/{token}/pipeline.conf" with the token
// as one encoded segment and no header, which messages show with
// "<token>" in its place. Its endpoint is the caller's to set.
ApiRequest reuse_probe(EnrollKind kind, const std::string& token);

}  // namespace wick
