/*
 * Checks the tenant table and the field block of a single tenant on canned replies, using one list
 * of cases for table text, JSON output and odd reply shapes.
 */
#include "commands/platform/platform_render.h"

#include <gtest/gtest.h>

#include "core/json.h"
#include "output/testing/render_harness.h"

namespace wick {
namespace {

// The created_at case drops the fraction of a second. In the field block names are padded to the
// longest, long_member, null shows as a dash and the nested object shows as its display_name.
std::vector<GoldenCase> platform_cases() {
  return {
      {"tenants", render_tenants,
       R"({"items": [{"slug": "acme", "display_name": "Acme", "state": "active", "id": "tn1",
                      "created_at": "2024-01-02T03:04:05.6Z"}]})",
       "SLUG  NAME  STATE   ID   CREATED\n"
       "acme  Acme  active  tn1  2024-01-02T03:04:05Z\n"},
      {"platform tenant show: every member in key order", render_object_fields,
       R"({"b": [1, 2], "a": null, "long_member": {"display_name": "x"}})",
       "a:           -\n"
       "b:           1,2\n"
       "long_member: x\n"},
      {"platform tenant show of no object", render_object_fields, R"(["a"])", ""},
  };
}

TEST(PlatformRender, TableTexts) { expect_table_texts(platform_cases()); }
TEST(PlatformRender, JsonModePrintsTheReplyAsReceived) { expect_replies_as_json(platform_cases()); }
TEST(PlatformRender, AnyReplyShapeRenders) { expect_any_shape_renders(platform_cases()); }

}  // namespace
}  // namespace wick
