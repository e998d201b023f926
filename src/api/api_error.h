// A server refusal: any reply whose status is not 2xx, read from its JSON
// problem body. The main body finds it under any context with
// error.cause<ApiError>(): 409, 412 and 422 end with status 3.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "api/http_message.h"
#include "core/diagnostic.h"
#include "core/error.h"
#include "core/json.h"

namespace wick {

class ApiError final : public ErrorCause {
 public:
  std::uint16_t status = 0;
  std::string code;   // "" when the body has none
  std::string title;  // else "HTTP {status}"
  // Else a plain-text body; of a 5xx HTML page, its title or first line
  // (api/html_page_line.h).
  std::optional<std::string> detail;
  std::vector<Diagnostic> diagnostics;
  Json body;  // the whole body as read; "" for an empty body
  // A 401 to a request that carried the API token: the token itself was
  // refused (set by ApiClient, which knows what the request carried).
  bool api_token_refused = false;

  // api_error_message(*this).
  std::string message() const override;
};

// Never fails: a body of any shape gives an ApiError with the defaults.
ApiError api_error_from_response(const ApiResponse& response);

// "{status} {detail or title}", then " ({code})" when there is a code; each
// text of the server's shown as core/shown_text.h shows it.
std::string api_error_message(const ApiError& error);

}  // namespace wick
