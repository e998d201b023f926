/*
 * Runs renderers on in-memory contexts and checks them against golden cases. Each check parses a
 * case's reply, passes it to run_renderer and looks at the returned status and text. The
 * wrong-shape check first multiplies the reply through shape_variants, which swaps odd values in
 * for the whole reply and then for each node below it.
 */
#include "commands/testing/render_harness.h"

#include <gtest/gtest.h>

#include "commands/testing/test_context.h"
#include "core/json.h"
#include "core/json_text.h"

namespace wick {

namespace {

// Built once and shared by every variant. The list grows the variants quickly, since each value is
// tried at each node.
const std::vector<Json>& odd_values() {
  static const std::vector<Json> values{Json(nullptr),  Json(-7),
                                        Json(2.5),      Json("x"),
                                        Json::array(),  Json::array({1, nullptr}),
                                        Json::object(), Json::object({{"a", 1}}),
                                        Json(true)};
  return values;
}

// Appends, for every node below `at`, the copies of `root` with that node
// replaced by each odd value.
void collect_variants(const Json& root, const Json::json_pointer& at, std::vector<Json>& out) {
  const Json& node = root.at(at);
  auto visit = [&](const Json::json_pointer& child) {
    // Each copy starts from the untouched root, so a variant has exactly one odd spot. For
    // {"a":1,"b":[2]} the nodes are a, b and b/0, giving 3 x 9 = 27 copies; shape_variants adds
    // the reply and 9 whole replacements, 37 in all.
    for (const Json& odd : odd_values()) {
      Json copy = root;
      copy.at(child) = odd;
      out.push_back(std::move(copy));
    }
    collect_variants(root, child, out);
  };
  // Scalars have no children and end the recursion. The root itself is not replaced here;
  // shape_variants does that.
  if (node.is_object()) {
    for (const auto& [key, value] : node.items()) visit(at / key);
  } else if (node.is_array()) {
    for (std::size_t i = 0; i < node.size(); ++i) visit(at / i);
  }
}

}  // namespace

RenderRun run_renderer(const Renderer& render, const Json& reply, bool json) {
  TestContext t;
  t.ctx.json = json;
  Status status = render(t.ctx, reply);
  return {std::move(status), t.out.text(), t.err.text()};
}

std::vector<Json> shape_variants(const Json& reply) {
  std::vector<Json> out{reply};
  for (const Json& odd : odd_values()) out.push_back(odd);
  collect_variants(reply, Json::json_pointer(), out);
  return out;
}

void expect_table_texts(const std::vector<GoldenCase>& cases) {
  for (const GoldenCase& c : cases) {
    const RenderRun run = run_renderer(c.render, Json::parse(c.reply), false);
    EXPECT_TRUE(run.status.ok()) << c.name;
    EXPECT_EQ(run.out, c.text) << c.name;
    EXPECT_EQ(run.err, "") << c.name;
  }
}

void expect_replies_as_json(const std::vector<GoldenCase>& cases) {
  for (const GoldenCase& c : cases) {
    const Json reply = Json::parse(c.reply);
    const RenderRun run = run_renderer(c.render, reply, true);
    EXPECT_TRUE(run.status.ok()) << c.name;
    // The expected text is printed from the parsed reply, so the spacing of the fixture's JSON
    // does not matter.
    EXPECT_EQ(run.out, to_json_pretty(reply) + "\n") << c.name;
  }
}

void expect_any_shape_renders(const std::vector<GoldenCase>& cases) {
  for (const GoldenCase& c : cases) {
    for (const Json& reply : shape_variants(Json::parse(c.reply))) {
      // Output is not compared here, only success. Both messages print the variant, because the
      // case name alone stands for many replies.
      EXPECT_NO_THROW({
        const RenderRun run = run_renderer(c.render, reply, false);
        EXPECT_TRUE(run.status.ok()) << c.name << ": " << to_json_compact(reply);
      }) << c.name
         << ": " << to_json_compact(reply);
    }
  }
}

}  // namespace wick
