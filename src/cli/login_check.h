// The server step of `login`: does the server accept the token?
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "core/error.h"
#include "core/json_fwd.h"

namespace wick {

// Asks the server who the token belongs to (GET /api/v1/me) and returns the
// reply. An unusable CA file fails as the API client reports it; a failed
// request fails with "cannot reach {server} over TLS: ..." and a hint to
// pass the CA when the cause is a certificate, with "cannot reach
// {server}: ..." when no reply came, else with "{server} did not accept
// the token: ...".
Result<Json> check_login(const std::string& server, const std::string& token,
                         const std::optional<std::filesystem::path>& ca_cert);

}  // namespace wick
