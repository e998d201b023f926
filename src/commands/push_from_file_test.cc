/*
 * Checks the content type that a pushed file's name gives, and how the reply to a push that
 * started a run is printed. One golden case serves table mode, JSON mode and replies of other
 * shapes.
 */
#include "commands/push_from_file.h"

#include <gtest/gtest.h>

#include "commands/connection_run_text.h"
#include "core/json.h"
#include "output/testing/render_harness.h"

namespace wick {
namespace {

TEST(PushContentType, ByTheLastExtensionOfTheFileName) {
  struct Case {
    const char* file;
    const char* type;
  };
  // Only a last extension of csv, in either case, gives text/csv. A leading dot starts no
  // extension, so ".csv" is JSON, and a directory's dot has no say.
  const Case cases[] = {
      {"records.csv", "text/csv"},
      {"RECORDS.CSV", "text/csv"},
      {"a.b.CsV", "text/csv"},
      {"dir.json/records.csv", "text/csv"},
      {"records.json", "application/json"},
      {"records.txt", "application/json"},
      {"records", "application/json"},
      {".csv", "application/json"},
      {"dir/.csv", "application/json"},
      {"..", "application/json"},
      {"records.csv.bak", "application/json"},
      {"records.csvx", "application/json"},
      {"dir.csv/records", "application/json"},
  };
  for (const Case& c : cases) EXPECT_EQ(push_content_type(c.file), c.type) << c.file;
}

const char* const kPushRun = R"({"id": "run-3", "state": "applied", "effect": {"targets": {"set": "edge"}}})";

std::vector<GoldenCase> push_reply_cases() {
  // The expected text comes from format_connection_run itself, so this checks that the renderer
  // prints it, not its wording.
  return {
      {"push that started a run", render_connection_run, kPushRun, format_connection_run(Json::parse(kPushRun))},
  };
}

TEST(RenderPushReply, TableTexts) { expect_table_texts(push_reply_cases()); }
TEST(RenderPushReply, JsonModePrintsTheReplyAsReceived) { expect_replies_as_json(push_reply_cases()); }
TEST(RenderPushReply, AnyReplyShapeRenders) { expect_any_shape_renders(push_reply_cases()); }

}  // namespace
}  // namespace wick
