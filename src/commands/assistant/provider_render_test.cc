/*
 * Runs render_providers through the shared render harness: one sample reply with its expected
 * table feeds three checks, on the table text, JSON mode and replies of other shapes.
 */
#include "commands/assistant/provider_render.h"

#include <gtest/gtest.h>

#include "core/json.h"
#include "output/testing/render_harness.h"

namespace wick {
namespace {

// The flag `false` prints as `no`, and the two models join as `m1,m2`.
std::vector<GoldenCase> provider_cases() {
  return {
      {"providers", render_providers,
       R"({"items": [{"name": "main", "kind": "openai", "base_url": "https://llm", "api_key_set": false,
                      "enabled": true, "models": ["m1", "m2"]}]})",
       "NAME  KIND    BASE URL     API KEY  ENABLED  MODELS\n"
       "main  openai  https://llm  no       yes      m1,m2\n"},
  };
}

TEST(AssistantRender, TableTexts) { expect_table_texts(provider_cases()); }
TEST(AssistantRender, JsonModePrintsTheReplyAsReceived) { expect_replies_as_json(provider_cases()); }
TEST(AssistantRender, AnyReplyShapeRenders) { expect_any_shape_renders(provider_cases()); }

}  // namespace
}  // namespace wick
