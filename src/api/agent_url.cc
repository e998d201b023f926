/*
 * Turns a server URL into the agent listener's, leaving the port rewrite to the HTTPS module's URL
 * parser.
 */
#include "api/agent_url.h"

#include "api/http_client.h"
#include "api/https_module.h"

namespace wick {

Result<std::string> default_agent_url(std::string_view server_url) {
  WICK_ASSIGN(const HttpsModule* module, https_module());
  std::string moved = module->agent_port_url(std::string(server_url));
  // An empty `moved` keeps the text as given.
  return without_trailing_slashes(moved.empty() ? std::string(server_url) : std::move(moved));
}

}  // namespace wick
