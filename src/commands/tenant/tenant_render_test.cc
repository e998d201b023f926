/*
 * Runs one table of replies through three checks, so a case added to the table is tested as text,
 * as JSON and for odd shapes.
 */
#include "commands/tenant/tenant_render.h"

#include <gtest/gtest.h>

#include "core/json.h"
#include "output/testing/render_harness.h"

namespace wick {
namespace {

// The first reply lists `hosts` before `agents` in its limits, yet `agents` is printed first
// because it has usage. The second has a string for limits.
std::vector<GoldenCase> tenant_cases() {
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

TEST(TenantRender, TableTexts) { expect_table_texts(tenant_cases()); }
TEST(TenantRender, JsonModePrintsTheReplyAsReceived) { expect_replies_as_json(tenant_cases()); }
TEST(TenantRender, AnyReplyShapeRenders) { expect_any_shape_renders(tenant_cases()); }

}  // namespace
}  // namespace wick
