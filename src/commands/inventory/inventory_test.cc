/*
 * Checks how inventory records turn into output, with one golden reply shared by the three tests:
 * its exact table text, its JSON output and its tolerance of other reply shapes.
 */
#include <gtest/gtest.h>

#include "commands/inventory/inventory_family.h"
#include "commands/testing/listing_renderers.h"
#include "commands/testing/render_harness.h"
#include "core/json.h"

namespace wick {
namespace {

// Labels print as key=value pairs and agents as plain names, each list joined by commas, and the
// half second in last_seen_at is dropped from its cell.
std::vector<GoldenCase> inventory_cases() {
  return {
      {"inventory records", items_renderer(inventory_record_columns()),
       R"({"items": [{"key": "k1", "host": "web-1", "labels": {"env": "prod", "role": "web"},
                      "agents": ["telegraf", "vector"], "last_seen_at": "2024-05-01T12:00:00.5Z"}]})",
       "KEY  HOST   LABELS             AGENTS           LAST SEEN\n"
       "k1   web-1  env=prod,role=web  telegraf,vector  2024-05-01T12:00:00Z\n"},
  };
}

TEST(RenderInventoryRecords, TableTexts) { expect_table_texts(inventory_cases()); }
TEST(RenderInventoryRecords, JsonModePrintsTheReplyAsReceived) { expect_replies_as_json(inventory_cases()); }
TEST(RenderInventoryRecords, AnyReplyShapeRenders) { expect_any_shape_renders(inventory_cases()); }

}  // namespace
}  // namespace wick
