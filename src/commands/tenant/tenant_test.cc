#include <gtest/gtest.h>

#include "commands/testing/family_line.h"

namespace wick {
namespace {

TEST(TenantCommand, ShowPairsUsageWithLimits) {
  const std::vector<FamilyCase> cases = {
      {.name = "usage names first, then the limits nothing is counted against",
       .args = {"show"},
       .replies = {{200, R"({"slug":"acme","display_name":"Acme","state":"active",)"
                         R"("usage":{"hosts":3,"agents":7},"limits":{"hosts":10,"zones":5,"agents":20}})"}},
       .requests = {"GET /api/v1/tenant"},
       .out = "tenant: acme (Acme)\n"
              "state:  active\n"
              "agents: 7 / 20\n"
              "hosts:  3 / 10\n"
              "zones:  - / 5\n"},
      {.name = "neither usage nor limits, no display name",
       .args = {"show"},
       .replies = {{200, R"({"slug":"acme"})"}},
       .requests = {"GET /api/v1/tenant"},
       .out = "tenant: acme (-)\nstate:  -\n"},
      {.name = "JSON mode prints the reply",
       .args = {"show"},
       .replies = {{200, R"({"slug":"acme"})"}},
       .requests = {"GET /api/v1/tenant"},
       .out = "{\n  \"slug\": \"acme\"\n}\n",
       .json = true},
  };
  for (const FamilyCase& c : cases) check_family_case("tenant", c);
}

}  // namespace
}  // namespace wick
