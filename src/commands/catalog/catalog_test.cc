/*
 * Checks the printed texts of the catalog against fixed replies, without a server. Each case pairs
 * a renderer with a reply and the table text expected from it, and the three tests at the end run
 * the same list for table text, JSON mode and arbitrary reply shapes. Small adapters supply the
 * kind and version that render_catalog_plugin needs beyond the reply.
 */
#include <gtest/gtest.h>

#include "commands/catalog/catalog_render.h"
#include "commands/framework/command_context.h"
#include "commands/testing/listing_renderers.h"
#include "commands/testing/render_harness.h"
#include "core/json.h"

namespace wick {
namespace {

// Binds a kind and version, since a case's renderer takes just the context and the reply.
Status telegraf_catalog(const CommandContext& ctx, const Json& reply) {
  return render_catalog_plugin(ctx, reply, AgentKind::Telegraf, "1.30");
}

// A second kind, so that a kind fixed in the heading would show up.
Status vector_catalog(const CommandContext& ctx, const Json& reply) {
  return render_catalog_plugin(ctx, reply, AgentKind::Vector, "0.38.0");
}

// The plug-in cases run from a full reply to one with hardly any members, to show which sections
// appear and when.
std::vector<GoldenCase> catalog_cases() {
  // In the full reply, the options come out by name although the schema lists totalcpu first, and
  // "Totals\r\nmore text" is cut to "Totals". An empty type leaves its cell blank where a missing
  // one gives "-", and a description of 5 gives no text. A sample that ends in a line feed adds no
  // blank line.
  return {
      {"catalog search", items_renderer(catalog_search_columns()),
       R"({"items": [{"section": "inputs", "plugin": "cpu", "since": "0.1.5", "deprecated": false,
                      "description": "Read metrics about cpu usage"}]})",
       "SECTION  PLUGIN  SINCE  DEPRECATED  DESCRIPTION\n"
       "inputs   cpu     0.1.5  no          Read metrics about cpu usage\n"},
      {"catalog show: options by name, first description line, sample", telegraf_catalog,
       R"({"section": "inputs", "plugin": "cpu", "since": "0.1.5", "deprecated": true,
           "description": "CPU usage",
           "schema": {"required": ["percpu", 3], "properties": {
             "totalcpu": {"type": "boolean", "default": false, "description": "Totals\r\nmore text"},
             "percpu": {"type": ["string", "null"], "default": "yes", "description": "Per CPU"},
             "fieldpass": {"type": "", "default": null, "description": 5},
             "core_tags": {"default": {"a": [1, "b"]}}}},
           "sample": "[[inputs.cpu]]\n  percpu = true"})",
       "plugin:      inputs.cpu (telegraf 1.30)\n"
       "description: CPU usage\n"
       "since:       0.1.5\n"
       "deprecated:  yes\n"
       "\n"
       "options:\n"
       "  OPTION     TYPE         REQUIRED  DEFAULT        DESCRIPTION\n"
       "  core_tags  -            -         {\"a\":[1,\"b\"]}\n"
       "  fieldpass               -         -\n"
       "  percpu     string,null  yes       yes            Per CPU\n"
       "  totalcpu   boolean      -         false          Totals\n"
       "\n"
       "sample:\n"
       "  [[inputs.cpu]]\n"
       "    percpu = true\n"},
      {"catalog show without schema", vector_catalog, R"({"section": "sources", "plugin": "file"})",
       "plugin:      sources.file (vector 0.38.0)\n"
       "description: -\n"
       "since:       -\n"
       "deprecated:  -\n"},
      {"catalog show: empty properties, sample ending in a newline", vector_catalog,
       R"({"section": "sinks", "plugin": "blackhole", "schema": {"properties": {}},
           "sample": "[sinks.x]\n"})",
       "plugin:      sinks.blackhole (vector 0.38.0)\n"
       "description: -\n"
       "since:       -\n"
       "deprecated:  -\n"
       "\n"
       "options:\n"
       "  OPTION  TYPE  REQUIRED  DEFAULT  DESCRIPTION\n"
       "\n"
       "sample:\n"
       "  [sinks.x]\n"},
      {"catalog show: empty sample, properties no object", vector_catalog,
       R"({"section": "sinks", "plugin": "x", "schema": {"properties": []}, "sample": ""})",
       "plugin:      sinks.x (vector 0.38.0)\n"
       "description: -\n"
       "since:       -\n"
       "deprecated:  -\n"},
  };
}

TEST(RenderCatalog, TableTexts) { expect_table_texts(catalog_cases()); }
// The expected table texts play no part in this mode; the reply itself is what must come out.
TEST(RenderCatalog, JsonModePrintsTheGivenValueAsReceived) { expect_replies_as_json(catalog_cases()); }
// Guards the lenient lookups: a member of an unexpected type must not make a renderer fail.
TEST(RenderCatalog, AnyReplyShapeRenders) { expect_any_shape_renders(catalog_cases()); }

}  // namespace
}  // namespace wick
