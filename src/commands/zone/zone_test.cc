/*
 * Checks the zone table and the requests, output and errors of the subcommands against scripted
 * replies. The render tests share one list of golden cases, so a case added there runs in each of
 * them. The command cases pair the replies to serve with the requests expected, which shows how
 * far a command got before it stopped.
 */
#include <gtest/gtest.h>

#include "commands/testing/family_line.h"
#include "commands/testing/listing_renderers.h"
#include "commands/testing/render_harness.h"
#include "commands/zone/zone_family.h"
#include "core/json.h"

namespace wick {
namespace {

// Both cases use the command's own zone_columns(), so a changed column shows up here. The CIDR
// column widens to its longest cell, and empty labels print as "-". In the second case "items" is
// an object rather than an array, which yields no rows.
std::vector<GoldenCase> zone_render_cases() {
  return {
      {"zones", items_renderer(zone_columns()), R"({"items": [{"id": "z1", "cidr": "10.0.0.0/8", "labels": {}}]})",
       "ID  CIDR        LABELS\n"
       "z1  10.0.0.0/8  -\n"},
      {"a list without items prints the header alone", items_renderer(zone_columns()), R"({"items": {"id": "z1"}})",
       "ID  CIDR  LABELS\n"},
  };
}

TEST(ZoneRender, TableTexts) { expect_table_texts(zone_render_cases()); }
TEST(ZoneRender, JsonModePrintsTheReplyAsReceived) { expect_replies_as_json(zone_render_cases()); }
TEST(ZoneRender, AnyReplyShapeRenders) { expect_any_shape_renders(zone_render_cases()); }

TEST(ZoneCommand, RequestsAndOutput) {
  // Expected bodies list labels by key (e, k, x), not in argument order, and "x=a=b" splits at its
  // first "=". The id "z 1" holds a space so that the encoded path (z%201) and the plain id in the
  // message can be told apart. The failing deletes expect the GET alone: no DELETE may follow a
  // lookup without a single match.
  const std::vector<FamilyCase> cases = {
      {.name = "list of a reply without items",
       .args = {"list"},
       .replies = {{200, "{}"}},
       .requests = {"GET /api/v1/network-zones"},
       .out = "ID  CIDR  LABELS\n"},
      {.name = "create: later key wins, empty and '='-holding values kept",
       .args = {"create", "10.0.0.0/8", "k=1", "k=2", "e=", "x=a=b"},
       .replies = {{201, R"({"cidr":"10.0.0.0/8","id":"z-1"})"}},
       .requests = {"POST /api/v1/network-zones"},
       .bodies = {R"({"cidr":"10.0.0.0/8","labels":{"e":"","k":"2","x":"a=b"}})"},
       .out = "created zone 10.0.0.0/8 (z-1)\n"},
      {.name = "create names absent reply members with -",
       .args = {"create", "10.0.0.0/8", "k=1"},
       .replies = {{201, "{}"}},
       .requests = {"POST /api/v1/network-zones"},
       .bodies = {R"({"cidr":"10.0.0.0/8","labels":{"k":"1"}})"},
       .out = "created zone - (-)\n"},
      {.name = "a label without '=' sends nothing",
       .args = {"create", "10.0.0.0/8", "site"},
       .error = "expected KEY=VALUE, got \"site\""},
      {.name = "a label with an empty key sends nothing",
       .args = {"create", "10.0.0.0/8", "=x"},
       .error = "expected KEY=VALUE, got \"=x\""},
      {.name = "delete by CIDR confirms with the id",
       .args = {"delete", "10.0.0.0/8"},
       .replies = {{200, R"({"items":[{"cidr":"10.0.0.0/8","id":"z 1"}]})"}, {200, ""}},
       .requests = {"GET /api/v1/network-zones", "DELETE /api/v1/network-zones/z%201"},
       .out = "deleted zone z 1\n"},
      {.name = "delete by a CIDR written otherwise",
       .args = {"delete", "010.0.0.0/8"},
       .replies = {{200, R"({"items":[{"cidr":"10.0.0.0/8","id":"z1"}]})"}},
       .requests = {"GET /api/v1/network-zones"},
       .error = "no \"010.0.0.0/8\" in /api/v1/network-zones"},
      {.name = "delete refuses a CIDR two zones share",
       .args = {"delete", "10.0.0.0/8"},
       .replies = {{200, R"({"items":[{"cidr":"10.0.0.0/8","id":"1"},{"cidr":"10.0.0.0/8","id":"2"}]})"}},
       .requests = {"GET /api/v1/network-zones"},
       .error = "\"10.0.0.0/8\" matches several zones; give the id"},
  };
  // The arguments in a case start after the family name, which is passed separately.
  for (const FamilyCase& c : cases) check_family_case("zone", c);
}

}  // namespace
}  // namespace wick
