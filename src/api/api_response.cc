/*
 * Judges a reply by status alone: 299 passes, 300 does not.
 */
#include "api/api_response.h"

namespace wick {

bool is_success_status(const ApiResponse& response) {
  return response.status >= 200 && response.status <= 299;
}

}  // namespace wick
