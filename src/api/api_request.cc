/*
 * Maps each HttpMethod to its wire text.
 */
#include "api/api_request.h"

namespace wick {

std::string_view method_text(HttpMethod method) {
  switch (method) {
    case HttpMethod::Get: return "GET";
    case HttpMethod::Post: return "POST";
    case HttpMethod::Put: return "PUT";
    case HttpMethod::Patch: return "PATCH";
    case HttpMethod::Delete: return "DELETE";
  }
  // Reached only by a value outside the enumerators.
  return "GET";
}

}  // namespace wick
