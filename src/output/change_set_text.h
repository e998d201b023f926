// Table-mode texts of a change set: its detail view with findings, impact,
// approval requirements and reviews; its validation verdict; its web link.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "api/http_transport.h"
#include "core/json_fwd.h"

namespace wick {

// The working copy's impact text of an impact object and group-by keys;
// lines each ending in "\n".
using ImpactFormatter =
    std::function<std::string(const Json& impact, const std::vector<std::string>& by)>;

// A detail block (change set, state, external ref, author, base, files,
// validated, approved, link), then the sections "validation:", "impact:",
// "requirements:" and "reviews:", each only when it has something to show.
std::string format_change_set(const Json& change_set, const Json& reviews, std::string_view link,
                              const ImpactFormatter& format_impact);

// One line per finding of validation.diagnostics, then
// "CS-{}: validation passed|failed".
std::string format_change_set_validation(const Json& change_set, bool passed);

// "{server}/change-sets/{number}", the server without trailing "/" (empty
// when none is configured), the number as its JSON text.
std::string change_set_link(const HttpTransport& client, const Json& number);

}  // namespace wick
