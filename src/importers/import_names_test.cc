#include "importers/import_names.h"

#include <gtest/gtest.h>

namespace wick {
namespace {

TEST(Slugify, LowerCasesFullyAndFoldsEverythingElseToOneHyphen) {
  struct Case {
    const char* name;
    std::string text;
    std::string keep;
    std::string want;
  };
  const Case cases[] = {
      {"blanks and capitals", "My App", ".", "my-app"},
      {"kept dot", "nginx.access", ".", "nginx.access"},
      {"dot not kept", "nginx.access", "", "nginx-access"},
      {"sharp s is no letter a-z", "Größe", ".", "gr-e"},
      {"kelvin sign lower-cases to k", "\u212Aelvin", "", "kelvin"},
      {"runs collapse, ends trimmed", "--a  +  b__", "", "a-b"},
      {"underscore kept on request", "main_parser", "_", "main_parser"},
      {"symbols only", "!!!", ".", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(slugify(c.text, c.keep), c.want) << c.name;
}

TEST(ImportedNames, ObjectNameFromTheStemAndFileUnderThePrefix) {
  struct Case {
    const char* name;
    std::string input;
    std::string prefix;
    std::string want_name;
    std::string want_path;
  };
  const Case cases[] = {
      {"plain file", "/etc/telegraf/web.conf", "layers/imported/", "imported-web", "layers/imported/web.toml"},
      {"blank in name", "My App.conf", "layers/imported", "imported-my-app", "layers/imported/my-app.toml"},
      {"inner dot kept", "nginx.access.conf", "p", "imported-nginx.access", "p/nginx.access.toml"},
      {"unicode stem", "Größe.conf", "p", "imported-gr-e", "p/gr-e.toml"},
      {"symbols only", "+++.conf", "p", "imported-", "p/.toml"},
      {"ends in ..", "/etc/..", "p", "imported-vector", "p/vector.toml"},
      {"no component", "", "p", "imported-vector", "p/vector.toml"},
      {"dot file counts whole", ".hidden", "p", "imported-.hidden", "p/.hidden.toml"},
      {"several trailing slashes", "a.conf", "layers///", "imported-a", "layers/a.toml"},
      {"imported- stripped repeatedly", "imported-web.conf", "p", "imported-imported-web", "p/web.toml"},
  };
  for (const auto& c : cases) {
    std::string name = imported_object_name(c.input, "vector");
    EXPECT_EQ(name, c.want_name) << c.name;
    ImportOptions options;
    options.prefix = c.prefix;
    EXPECT_EQ(imported_file_path(options, name), c.want_path) << c.name;
  }
}

TEST(DedupeImportedPaths, LaterClashesGetTwoSuffixesUntilUnique) {
  struct Case {
    const char* name;
    std::vector<std::string> paths;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {"three alike", {"a.toml", "a.toml", "a.toml"}, {"a.toml", "a-2.toml", "a-2-2.toml"}},
      {"no .toml ending", {"p/a", "p/a"}, {"p/a", "p/a-2.toml"}},
      {"only .toml", {".toml", ".toml"}, {".toml", "-2.toml"}},
      {"clash with an already changed path", {"a.toml", "a-2.toml", "a.toml"}, {"a.toml", "a-2.toml", "a-2-2.toml"}},
      {"distinct untouched", {"a.toml", "b.toml"}, {"a.toml", "b.toml"}},
  };
  for (const auto& c : cases) {
    std::vector<ImportedLayer> layers;
    for (const auto& p : c.paths) layers.push_back(ImportedLayer{.path = p, .content = "same"});
    dedupe_imported_paths(layers);
    std::vector<std::string> got;
    for (const auto& l : layers) {
      got.push_back(l.path);
      EXPECT_EQ(l.content, "same") << c.name;
    }
    EXPECT_EQ(got, c.want) << c.name;
  }
}

}  // namespace
}  // namespace wick
