// Credentials written in clear in an imported configuration. They are kept
// as written (a layer's options are handed to the agent unchanged, so a
// reference the agent cannot resolve would break it) but never silently:
// each one gives a warning asking for a Secret.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/json_fwd.h"

namespace wick {

enum class CredentialTool { logstash, telegraf, vector, beats };

// Whether an option's own name (its last key segment) names a credential.
bool is_credential_key(std::string_view key, CredentialTool tool, std::string_view instance_key);

// Whether a text refers to a secret store instead of holding the secret:
// ${...}, @{...}, SECRET[...] or ENC[...] anywhere in it.
bool is_secret_reference(std::string_view text);

// Whether a text is a URL or DSN that carries a password in clear
// (scheme://user:password@host, or password=... / pwd=... pairs).
bool holds_url_credential(std::string_view text);

// Appends "{instance}: option {path} holds a credential in clear: keep it in
// a Secret" for each credential in clear under `options`, walking objects
// and arrays in order; `path` joins key segments with "." and array indexes
// as [i].
void warn_credentials_in_clear(std::string_view instance_key, const Json& options, CredentialTool tool,
                               std::vector<std::string>& warnings);

}  // namespace wick
