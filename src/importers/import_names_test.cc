/*
 * Checks how import names are made, from slugs through object names and file paths to the suffixes
 * that settle clashes. Most tests walk a table of cases and print the case's name on failure, so a
 * new rule usually needs just a new row. The expected strings are written out in full, since a
 * changed slug would rename layers that were imported before. Only the directory test touches the
 * file system, as its names depend on how real paths resolve.
 */
#include "importers/import_names.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "core/sha256.h"
#include "core/testing/temp_dir.h"

namespace wick {
namespace {

TEST(Slugify, LowerCasesFullyAndFoldsEverythingElseToOneHyphen) {
  struct Case {
    const char* name;
    std::string text;
    std::string keep;
    std::string want;
  };
  // In "--a  +  b__" the text around a and b turns into single hyphens, "-a-b-", and the ends are
  // then trimmed. The same underscore stays in "main_parser" because that row lists it in `keep`.
  // The Kelvin sign shows that lower-casing comes before the ASCII test.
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
  // "x..conf" loses ".conf" and then the dot left at its end. "+++" has no letter, digit or
  // character beyond ASCII, so the fallback steps in. For "imported-web.conf" the object name
  // carries the lead twice, while the path drops both.
  const Case cases[] = {
      {"plain file", "/etc/telegraf/web.conf", "layers/imported/", "imported-web", "layers/imported/web.toml"},
      {"blank in name", "My App.conf", "layers/imported", "imported-my-app", "layers/imported/my-app.toml"},
      {"inner dot kept", "nginx.access.conf", "p", "imported-nginx.access", "p/nginx.access.toml"},
      {"unicode stem", "Größe.conf", "p", "imported-gr-e", "p/gr-e.toml"},
      {"symbols only take the fallback", "+++.conf", "p", "imported-vector", "p/vector.toml"},
      {"another script by its code points", "/etc/ключ.conf", "p", "imported-u043a-u043b-u044e-u0447",
       "p/u043a-u043b-u044e-u0447.toml"},
      {"an emoji by its code point", "🚀.yml", "p", "imported-u1f680", "p/u1f680.toml"},
      {"a stem ending in a dot", "x..conf", "p", "imported-x", "p/x.toml"},
      {"ends in ..", "/etc/..", "p", "imported-vector", "p/vector.toml"},
      {"no component", "", "p", "imported-vector", "p/vector.toml"},
      {"dot file counts whole, its dot dropped", ".hidden", "p", "imported-hidden", "p/hidden.toml"},
      {"hidden file", ".x.conf", "p", "imported-x", "p/x.toml"},
      {"several trailing slashes", "a.conf", "layers///", "imported-a", "layers/a.toml"},
      {"imported- stripped repeatedly", "imported-web.conf", "p", "imported-imported-web", "p/web.toml"},
  };
  for (const auto& c : cases) {
    std::string name = imported_object_name(c.input, "vector");
    EXPECT_EQ(name, c.want_name) << c.name;
    ImportOptions options;
    // The path is built from the name just computed, so each row checks the two functions in the
    // order an import uses them.
    options.prefix = c.prefix;
    EXPECT_EQ(imported_file_path(options, name), c.want_path) << c.name;
  }
}

// Every slug is a part of an object name and of a spec path (a letter or
// digit at each end), the same for the same name, and names that differ
// only beyond ASCII keep apart.
TEST(NameSlug, GivesEveryNameAPartOfItsOwn) {
  struct Case {
    const char* name;
    std::string text;
    std::string keep;
    std::string want;
  };
  // "ключ1" gives just "1": code points are used only when the ordinary slug is empty, so one kept
  // digit is enough to leave them out.
  const Case cases[] = {
      {"ASCII as slugify gives it", "My App", ".", "my-app"},
      {"dots and hyphens at the ends dropped", "..x.-", ".", "x"},
      {"Cyrillic", "Узлы", "", "u0423-u0437-u043b-u044b"},
      {"emoji beside punctuation", "🚀-!", ".", "u1f680"},
      {"letters beside another script keep the letters", "ключ1", ".", "1"},
      {"nothing to go by", "+++", ".", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(name_slug(c.text, c.keep), c.want) << c.name;
  // A long name is cut, and told from another of the same beginning.
  const std::string long_name(300, 'a');
  const std::string slug = name_slug(long_name, ".");
  // 191 is kMaxNameSlug less the hyphen and the 8 hash digits, so the slug has exactly 200
  // characters.
  EXPECT_EQ(slug, std::string(191, 'a') + "-" + sha256_hex(long_name).substr(0, 8));
  // Both names share the 191 characters that are kept; only the hash of the full text tells them
  // apart.
  EXPECT_NE(slug, name_slug(long_name + "b", "."));
  EXPECT_NE(name_slug("ключ", ""), name_slug("замок", ""));
}

TEST(DedupeNames, LaterClashesGetTwoSuffixesUntilUnique) {
  struct Case {
    const char* name;
    std::vector<std::string> names;
    std::vector<std::string> want;
  };
  // The third "imported-a" finds its name taken, then "imported-a-2" as well, and settles on
  // "imported-a-2-2". The second row reaches the same end where the suffixed name came from the
  // input.
  const Case cases[] = {
      {"three alike", {"imported-a", "imported-a", "imported-a"}, {"imported-a", "imported-a-2", "imported-a-2-2"}},
      {"a clash with a name already suffixed",
       {"imported-a", "imported-a-2", "imported-a"},
       {"imported-a", "imported-a-2", "imported-a-2-2"}},
      {"distinct untouched", {"imported-a", "imported-b"}, {"imported-a", "imported-b"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> names = c.names;
    dedupe_names(names);
    EXPECT_EQ(names, c.want) << c.name;
  }
  // The extension is no part of the name, so a.yaml and a.toml clash, and the later one in the
  // list is renamed.
  EXPECT_EQ(imported_object_names({"a.yaml", "a.toml", "b.json"}, "vector"),
            (std::vector<std::string>{"imported-a", "imported-a-2", "imported-b"}));
}

TEST(DedupeImportedPaths, LaterClashesGetTwoSuffixesUntilUnique) {
  struct Case {
    const char* name;
    std::vector<std::string> paths;
    std::vector<std::string> want;
  };
  // The suffix goes before ".toml", and a path without that ending gains it. For ".toml" alone the
  // stem is empty, which leaves "-2.toml".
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
      // Equal content does not merge layers: each stays in the list, and only its path may change.
      EXPECT_EQ(l.content, "same") << c.name;
    }
    EXPECT_EQ(got, c.want) << c.name;
  }
}

// A directory's name as its layers are named after it: the last part of
// its path as it resolves, as text, bytes that are not UTF-8 replaced, so
// that the name a layer and the record of imports hold is text.
TEST(InputDirectoryName, TheLastPartAsItResolves) {
  struct Case {
    const char* name;
    std::string dir;       // made below a scratch directory
    std::string spelling;  // the path given, below the scratch directory
    std::string want;
  };
  // In the third row the directory x has to exist, so that the step back up resolves through it.
  // In the last, each of the two stray bytes becomes one replacement character; creating it needs
  // a file system that accepts such names.
  const Case cases[] = {
      {"a plain name", "web-01", "web-01", "web-01"},
      {"a trailing slash and a dot", "web-01", "web-01/./", "web-01"},
      {"a step back up", "web-01/x", "web-01/x/..", "web-01"},
      {"a name that is not UTF-8", "web-\xff\xfe", "web-\xff\xfe", "web-\uFFFD\uFFFD"},
  };
  for (const Case& c : cases) {
    // A new scratch directory for each case, so that none finds directories another case made.
    TempDir scratch;
    std::filesystem::create_directories(scratch.path() / c.dir);
    EXPECT_EQ(input_directory_name(scratch.path() / c.spelling), c.want) << c.name;
  }
}

}  // namespace
}  // namespace wick
