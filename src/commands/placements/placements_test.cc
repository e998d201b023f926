/*
 * Renders canned replies through placement_headers and placement_rows and compares the resulting
 * text, with no server involved. One list of cases feeds the checks of table text, JSON output and
 * odd reply shapes, so a new case is covered by each of them.
 */
#include <gtest/gtest.h>

#include "commands/placements/placements_render.h"
#include "commands/testing/listing_renderers.h"
#include "commands/testing/render_harness.h"
#include "core/json.h"

namespace wick {
namespace {

// Group ap has no count, which reads as 0 and gives 2/0. Group sa combines a negative count with
// hosts that are no array: it shows 0/-2 and no shortfall, while the HOSTS cell still prints the
// text. A placement with empty or absent groups adds no row, and a reply without items leaves the
// header line.
std::vector<GoldenCase> placements_cases() {
  return {
      {"placements: picked, count and shortfall", rows_renderer(placement_headers(), placement_rows),
       R"({"items": [
            {"name": "edge", "owner": "ops", "label": "zone", "groups": [
              {"spread_value": "eu", "count": 3, "hosts": ["a", "b"]},
              {"spread_value": "us", "count": 3, "hosts": ["a", "b", "c", "d", "e"]},
              {"spread_value": "ap", "hosts": ["a", "b"]},
              {"spread_value": "sa", "count": -2, "hosts": "a"}]},
            {"name": "empty", "groups": []},
            {"name": "none"}]})",
       "PLACEMENT  OWNER  LABEL  SPREAD  PICKED  SHORTFALL  HOSTS\n"
       "edge       ops    zone   eu      2/3     1          a,b\n"
       "edge       ops    zone   us      5/3     0          a,b,c,d,e\n"
       "edge       ops    zone   ap      2/0     0          a,b\n"
       "edge       ops    zone   sa      0/-2    0          a\n"},
      {"placements without items", rows_renderer(placement_headers(), placement_rows), R"({})",
       "PLACEMENT  OWNER  LABEL  SPREAD  PICKED  SHORTFALL  HOSTS\n"},
  };
}

TEST(RenderPlacements, TableTexts) { expect_table_texts(placements_cases()); }
TEST(RenderPlacements, JsonModePrintsTheReplyAsReceived) { expect_replies_as_json(placements_cases()); }
TEST(RenderPlacements, AnyReplyShapeRenders) { expect_any_shape_renders(placements_cases()); }

}  // namespace
}  // namespace wick
