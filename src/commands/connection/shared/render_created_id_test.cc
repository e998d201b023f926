/*
 * Passes one shared list of replies to three harness checks, so a case added to the list is
 * covered by each of them.
 */
#include "commands/connection/shared/render_created_id.h"

#include <gtest/gtest.h>

#include "commands/testing/render_harness.h"
#include "core/json.h"

namespace wick {
namespace {

// Only a text id is printed: the number 17 and a null reply give a blank line, not an error.
std::vector<GoldenCase> created_id_cases() {
  return {
      {"created id", render_created_id, R"({"id": "op-17", "state": "running"})", "op-17\n"},
      {"created id that is a number", render_created_id, R"({"id": 17})", "\n"},
      {"created id missing", render_created_id, R"(null)", "\n"},
  };
}

TEST(RenderCreatedId, TableTexts) { expect_table_texts(created_id_cases()); }
TEST(RenderCreatedId, JsonModePrintsTheReplyAsReceived) { expect_replies_as_json(created_id_cases()); }
TEST(RenderCreatedId, AnyReplyShapeRenders) { expect_any_shape_renders(created_id_cases()); }

}  // namespace
}  // namespace wick
