#include "importers/unwritable_values.h"

#include <gtest/gtest.h>

#include "core/testing/temp_dir.h"
#include "importers/telegraf/telegraf_import.h"
#include "importers/testing/input_tree.h"
#include "importers/vector/vector_import.h"

namespace wick {
namespace {

enum class Tool { telegraf, vector };

// The one file's import through its importer; a Vector component file (its
// name has a '/') is imported as the directory that holds it.
Result<std::vector<ImportedLayer>> import_one(Tool tool, const std::string& name, const std::string& text) {
  if (tool == Tool::telegraf) {
    WICK_ASSIGN(ImportedLayer layer, build_telegraf_file_layer(name, text, ImportOptions{}));
    return std::vector<ImportedLayer>{std::move(layer)};
  }
  TempDir dir;
  write_input_tree(dir.path(), {{name, text}});
  return import_vector(name.find('/') == std::string::npos ? dir.path() / name : dir.path(), ImportOptions{});
}

// A value a spec file cannot hold is refused where the import meets it,
// named by the input file and its own key path there; every such value is
// named at once. What the import does not carry over refuses nothing.
TEST(UnwritableValues, RefusedNamingTheInputFileAndEveryKey) {
  const std::string quote = ": quote it as a string)";
  struct Case {
    const char* name;
    Tool tool;
    std::string file;
    std::string text;
    std::string error;  // empty: imported
  };
  const Case cases[] = {
      {"Telegraf: the four kinds of date and time, nan and the infinities", Tool::telegraf, "telegraf.conf",
       "[agent]\nsince = 1979-05-27T07:32:00Z\n[[inputs.cpu]]\nday = 1979-05-27\nat = 07:32:00\n"
       "local = 1979-05-27T07:32:00\nx = nan\ny = inf\nz = -inf\nok = 1.5\n[[inputs.cpu]]\nw = +nan\n"
       "[inputs.mem.tags]\nsince = 2024-01-01\n",
       "telegraf.conf: a spec file cannot hold agent.since (datetime 1979-05-27T07:32:00Z" + quote +
           ", inputs.cpu[0].at (datetime 07:32:00" + quote + ", inputs.cpu[0].day (datetime 1979-05-27" + quote +
           ", inputs.cpu[0].local (datetime 1979-05-27T07:32:00" + quote +
           ", inputs.cpu[0].x (nan), inputs.cpu[0].y (inf), inputs.cpu[0].z (-inf), inputs.cpu[1].w (nan), "
           "inputs.mem.tags.since (datetime 2024-01-01" +
           quote},
      {"Telegraf: global tags become texts, other top-level keys are not imported", Tool::telegraf, "telegraf.conf",
       "top = nan\n[global_tags]\nd = 1979-05-27\nn = inf\n[[inputs.cpu]]\n", ""},
      {"Telegraf: a string past the string limit", Tool::telegraf, "t.conf",
       "[[inputs.exec]]\ncommand = \"" + std::string(262145, 'x') + "\"\n",
       "t.conf: a spec file cannot hold inputs.exec[0].command (a string of 262145 bytes, the limit is 262144)"},
      {"Vector TOML: components and global options", Tool::vector, "vector.toml",
       "timeout = inf\n[sources.in]\ntype = \"file\"\nsince = 1979-05-27\n[sinks.\"my out\"]\ntype = \"x\"\n"
       "ratio = nan\n[api]\nx = nan\n[sources.untyped]\nx = nan\n",
       "vector.toml: a spec file cannot hold sinks.\"my out\".ratio (nan), sources.in.since (datetime 1979-05-27" +
           quote + ", timeout (inf)"},
      {"Vector YAML: 1e400 is an infinity to YAML 1.2", Tool::vector, "vector.yaml",
       "sources:\n  in:\n    type: file\n    big: 1e400\n    neg: [-1e400]\n",
       "vector.yaml: a spec file cannot hold sources.in.big (inf), sources.in.neg[0] (-inf)"},
      {"Vector: a component file names itself", Tool::vector, "sources/in.toml",
       "type = \"file\"\nsince = 1979-05-27\n",
       "sources/in.toml: a spec file cannot hold since (datetime 1979-05-27" + quote},
      {"Vector JSON: an integer past the signed range", Tool::vector, "vector.json",
       R"({"sources": {"in": {"type": "file", "n": 18446744073709551615}}})",
       "vector.json: a spec file cannot hold sources.in.n (integer 18446744073709551615, above "
       "9223372036854775807)"},
  };
  for (const auto& c : cases) {
    auto layer = import_one(c.tool, c.file, c.text);
    if (c.error.empty()) {
      EXPECT_TRUE(layer) << c.name << ": " << layer.error().to_string();
      continue;
    }
    ASSERT_FALSE(layer) << c.name;
    EXPECT_EQ(layer.error().to_string(), c.error) << c.name;
  }
}

TEST(UnwritableValues, ARefusalListsAHundredAndCountsTheRest) {
  std::vector<UnwritableValue> found;
  for (int i = 0; i < 102; ++i) found.push_back({i == 0 ? "b.conf" : "a.conf", "k" + std::to_string(i), "nan"});
  const std::string message = unwritable_values_error(found).to_string();
  EXPECT_TRUE(
      message.starts_with("b.conf: a spec file cannot hold k0 (nan); a.conf: a spec file cannot hold k1 (nan), "))
      << message;
  EXPECT_TRUE(message.ends_with(", k99 (nan); and 2 more")) << message;
}

}  // namespace
}  // namespace wick
