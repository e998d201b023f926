// One reply, whatever its status.
#pragma once

#include <cstdint>
#include <string>

#include "api/header_list.h"

namespace wick {

struct ApiResponse {
  std::uint16_t status = 0;
  // One pair per header value, names in lower case, in the order received.
  // A value holding a byte outside printable ASCII and tab is kept as "".
  HeaderList headers;
  std::string body;
};

// Status 200 to 299.
bool is_success_status(const ApiResponse& response);

}  // namespace wick
