/*
 * Runs the two usage printers directly on JSON values, without commands or requests. One set of
 * golden cases, each a printer, an input and the expected table text, feeds three checks: the
 * exact text, the JSON output and the handling of odd shapes. A case added to the set is therefore
 * covered by all three.
 */
#include <gtest/gtest.h>

#include "commands/testing/render_harness.h"
#include "commands/usage/usage_render.h"
#include "core/json.h"

namespace wick {
namespace {

std::vector<GoldenCase> usage_cases() {
  // The full `usage show` case fixes how values become text: false prints as "no", the number 9100
  // as it stands, and an empty error as "-". "products seen" comes from `health`, while the block
  // below it comes from `collects`, so the two can differ. With an empty `products` array and no
  // `web`, the block is dropped and the line about no browser appears.
  return {
      {"usage list: collecting agents and their count", render_usage_hosts,
       R"([{"host_name": "pc-1", "runner": {"usage": {"last_collection": "2024-05-01T12:34:56.5Z",
                                                     "products": ["office", "ide"], "error": null}}},
           {"host_name": "pc-2", "runner": {"usage": {"error": "denied"}}}])",
       "HOST  COLLECTED               PRODUCTS    ERROR\n"
       "pc-1  2024-05-01T12:34:56.5Z  office,ide  -\n"
       "pc-2  -                       -           denied\n"
       "hosts collecting: 2\n"},
      {"usage list of no agent", render_usage_hosts, "[]",
       "HOST  COLLECTED  PRODUCTS  ERROR\n"
       "hosts collecting: 0\n"},
      {"usage show", render_usage,
       R"({"host": "pc-1",
           "collects": {"object": "process", "interval": "5m", "port": 9100, "unmapped": false,
                        "products": [{"name": "office", "match": ["winword.exe", "excel.exe"]},
                                     {"name": "ide", "match": "code"}],
                        "web": {"domains": ["example.com", "example.org"]}},
           "health": {"last_collection": "2024-05-01T12:34:56.789+02:00", "products": ["office"],
                      "error": ""}})",
       "host:          pc-1\n"
       "object:        process\n"
       "interval:      5m\n"
       "port:          9100\n"
       "unmapped:      no\n"
       "collected:     2024-05-01T12:34:56Z\n"
       "products seen: office\n"
       "error:         -\n"
       "\n"
       "products:\n"
       "  office winword.exe, excel.exe\n"
       "  ide \n"
       "\n"
       "web domains (nothing else is recorded):\n"
       "  example.com, example.org\n"},
      {"usage show without web", render_usage, R"({"host": "pc-1", "collects": {"products": []}})",
       "host:          pc-1\n"
       "object:        -\n"
       "interval:      -\n"
       "port:          -\n"
       "unmapped:      -\n"
       "collected:     -\n"
       "products seen: -\n"
       "error:         -\n"
       "\n"
       "no web domains: no browser is observed\n"},
      {"usage show of a host that collects nothing", render_usage,
       R"({"host": "pc-9", "collects": null, "health": {"error": "x"}})", "pc-9 collects no usage\n"},
  };
}

TEST(RenderUsage, TableTexts) { expect_table_texts(usage_cases()); }
TEST(RenderUsage, JsonModePrintsTheGivenValueAsReceived) { expect_replies_as_json(usage_cases()); }
// Reuses the printers of the cases rather than their expected text, since an odd shape has no
// golden output.
TEST(RenderUsage, AnyReplyShapeRenders) { expect_any_shape_renders(usage_cases()); }

}  // namespace
}  // namespace wick
