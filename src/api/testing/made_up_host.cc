/*
 * Builds one host's JSON from its index; owners repeat every seven, so index 9 gives "host-9" and
 * "team-2".
 */
#include "api/testing/made_up_host.h"

namespace wick {

std::string made_up_host(int index) {
  const std::string n = std::to_string(index);
  return R"({"name": "host-)" + n + R"(", "kind": "server", "owner": "team-)" + std::to_string(index % 7) +
         R"(", "last_seen_at": "2024-05-01T12:34:56.789012+00:00", "labels": {"env": "prod", "rack": ")" + n + R"("}})";
}

}  // namespace wick
