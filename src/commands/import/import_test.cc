#include <gtest/gtest.h>

#include "commands/import/import_render.h"
#include "commands/import/write_imported_layers.h"
#include "core/json.h"

namespace wick {
namespace {

TEST(CheckImportPaths, EveryWriteStaysInsideAndHappensOnce) {
  struct Case {
    const char* name;
    std::vector<ImportedLayer> layers;
    std::string want;  // empty: accepted
  };
  const Case cases[] = {
      {"plain", {{.path = "layers/a.toml", .files = {{"routes/r.toml", ""}}}, {.path = "layers/b.toml"}}, ""},
      {"dots inside names are fine", {{.path = "layers/..a/b...toml"}}, ""},
      {"absolute", {{.path = "/etc/a.toml"}},
       "refusing to write \"/etc/a.toml\": an absolute path is outside the working copy"},
      {"climbing", {{.path = "layers/../../a.toml"}},
       "refusing to write \"layers/../../a.toml\": \"..\" would climb out of the working copy"},
      {"climbing further file", {{.path = "layers/a.toml", .files = {{"..", ""}}}},
       "refusing to write \"..\": \"..\" would climb out of the working copy"},
      {"a further file repeats a layer path", {{.path = "a.toml"}, {.path = "b.toml", .files = {{"a.toml", ""}}}},
       "refusing to write \"a.toml\": this import would write it twice"},
  };
  for (const auto& c : cases) {
    Status status = check_import_paths(c.layers);
    if (c.want.empty()) {
      EXPECT_TRUE(status) << c.name << ": " << status.error().to_string();
    } else {
      ASSERT_FALSE(status) << c.name;
      EXPECT_EQ(status.error().to_string(), c.want) << c.name;
    }
  }
}

TEST(ImportReport, TextAndJsonOfOneLayer) {
  std::vector<ImportedLayer> layers = {{.source = "filebeat.yml",
                                        .path = "layers/imported/filebeat.toml",
                                        .instances = {"inputs.a", "inputs.b"},
                                        .files = {{"routes/r.toml", "x"}},
                                        .secrets = {"es_password"},
                                        .warnings = {"w"}}};
  EXPECT_EQ(imported_layers_text(layers),
            "filebeat.yml \u2192 layers/imported/filebeat.toml (2 instance(s))\n  + routes/r.toml\n  warning: w\n");
  EXPECT_EQ(Json(imported_layers_json(layers)).dump(),
            R"([{"files":["routes/r.toml"],"instances":["inputs.a","inputs.b"],"path":"layers/imported/filebeat.toml",)"
            R"("secrets":["es_password"],"source":"filebeat.yml","warnings":["w"]}])");
  EXPECT_EQ(imported_layers_text({}), "");
}

}  // namespace
}  // namespace wick
