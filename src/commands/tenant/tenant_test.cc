/*
 * Checks what the tenant reply prints in two ways: the renderer alone over golden replies, and the
 * `show` command line run in process against scripted ones. The golden rows feed three tests, for
 * the table text, the JSON-mode output and replies of the wrong shape, so a row added there is
 * checked by all three.
 */
#include <gtest/gtest.h>

#include "commands/tenant/tenant_render.h"
#include "commands/testing/family_line.h"
#include "commands/testing/render_harness.h"
#include "core/json.h"

namespace wick {
namespace {

// The second row leaves out display_name and state and gives limits as a string: the missing
// values print as "-", and the string counts as no limits, hence "12 / -". Labels are padded to
// the longest one, so a longer usage name moves the value column of every line.
std::vector<GoldenCase> tenant_render_cases() {
  return {
      {"tenant show: usage keys, then limits without usage", render_tenant,
       R"({"slug": "acme", "display_name": "Acme", "state": "active",
           "usage": {"agents": 3}, "limits": {"hosts": 5, "agents": 10}})",
       "tenant: acme (Acme)\n"
       "state:  active\n"
       "agents: 3 / 10\n"
       "hosts:  - / 5\n"},
      {"tenant show: usage without limits", render_tenant,
       R"({"slug": "acme", "usage": {"change_sets_per_day": 12}, "limits": "none"})",
       "tenant:              acme (-)\n"
       "state:               -\n"
       "change_sets_per_day: 12 / -\n"},
  };
}

TEST(TenantRender, TableTexts) { expect_table_texts(tenant_render_cases()); }
TEST(TenantRender, JsonModePrintsTheReplyAsReceived) { expect_replies_as_json(tenant_render_cases()); }
TEST(TenantRender, AnyReplyShapeRenders) { expect_any_shape_renders(tenant_render_cases()); }

TEST(TenantCommand, ShowPairsUsageWithLimits) {
  // The first reply lists hosts before agents, yet agents must print first; zones has a limit but
  // no usage and shows "-" in its place.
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
