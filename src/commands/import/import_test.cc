/*
 * Table-driven GoogleTest cases that push hand-built ImportedLayer values through the stages of an
 * import: the check of target paths, the check of size limits, the write below a root directory,
 * and the text and JSON reports. There is no shared fixture, so each test builds its own layers
 * and depends on no other test having run. Failures are compared as complete message strings, so a
 * change of wording in a refusal shows up here. Only the write test sets up directories on disk,
 * and it makes new ones for each case.
 */
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "api/testing/hostile_values.h"
#include "commands/import/import_render.h"
#include "commands/import/shared/import_update.h"
#include "commands/import/write_imported_layers.h"
#include "core/json.h"
#include "core/testing/temp_dir.h"
#include "output/terminal_text.h"
#include "workcopy/file_system.h"
#include "workcopy/save_guard.h"
#include "workcopy/testing/update_warnings.h"

namespace wick {
namespace {

TEST(CheckImportPaths, EveryWriteStaysInsideAndHappensOnce) {
  struct Case {
    const char* name;
    std::vector<ImportedLayer> layers;
    std::string want;  // empty: accepted
  };
  // A path is judged by its components: "..a" and "b...toml" merely contain dots and pass. In
  // "layers/../../a.toml" the first ".." returns to the root and the second leaves it. The last
  // case spreads the duplicate over two layers, so uniqueness has to hold across the whole import,
  // with layer paths and further files counted together.
  const Case cases[] = {
      {"plain", {{.path = "layers/a.toml", .files = {{"routes/r.toml", ""}}}, {.path = "layers/b.toml"}}, ""},
      {"dots inside names are fine", {{.path = "layers/..a/b...toml"}}, ""},
      {"absolute",
       {{.path = "/etc/a.toml"}},
       "refusing to write \"/etc/a.toml\": an absolute path is outside the working copy"},
      {"climbing",
       {{.path = "layers/../../a.toml"}},
       "refusing to write \"layers/../../a.toml\": \"..\" would climb out of the working copy"},
      {"climbing further file",
       {{.path = "layers/a.toml", .files = {{"..", ""}}}},
       "refusing to write \"..\": \"..\" would climb out of the working copy"},
      {"a further file repeats a layer path",
       {{.path = "a.toml"}, {.path = "b.toml", .files = {{"a.toml", ""}}}},
       "refusing to write \"a.toml\": this import would write it twice"},
  };
  for (const auto& c : cases) {
    Status status = check_import_paths(c.layers);
    if (c.want.empty()) {
      // The streamed message is evaluated only when the expectation fails, so error() is not
      // called on an accepted status.
      EXPECT_TRUE(status) << c.name << ": " << status.error().to_string();
    } else {
      // ASSERT rather than EXPECT, because the next line reads error(), which needs a failed
      // status; it also ends the whole test, leaving later cases unrun.
      ASSERT_FALSE(status) << c.name;
      EXPECT_EQ(status.error().to_string(), c.want) << c.name;
    }
  }
}

TEST(WriteImportPlan, OneUpdateBelowTheRoot) {
  struct Case {
    const char* name;
    std::vector<ImportedLayer> layers;
    std::string want;  // the error, or the tree after the write
  };
  // An expected tree is one string: each entry relative to the root, "=content" for a regular
  // file, "(600)" if it has that mode, then a space. Directories and the link appear by name
  // alone, which is how the first case shows that missing parents such as layers/a were created.
  const Case cases[] = {
      {"layers and further files in new directories",
       {{.path = "layers/a/one.toml", .content = "1", .files = {{"routes/r.toml", "r"}}},
        {.path = "b.toml", .content = "2"}},
       "b.toml=2 existing.toml=old(600) layers layers/a layers/a/one.toml=1 linked routes routes/r.toml=r "},
      {"an existing file is replaced, its mode kept",
       {{.path = "existing.toml", .content = "new"}},
       "existing.toml=new(600) linked "},
      {"a symbolic link on the way is refused before any write",
       {{.path = "first.toml", .content = "1"}, {.path = "linked/x.toml", .content = "2"}},
       "{root}/linked is a symbolic link"},
      {"the failing target is named",
       {{.path = "a.toml", .content = "1"}, {.path = "taken", .content = "2"}},
       "{root}/taken is not a regular file"},
  };
  for (const Case& c : cases) {
    // Both directories are new for each case, so files written by one case cannot appear in the
    // next one's tree.
    TempDir outside;
    TempDir dir;
    const std::filesystem::path& root = dir.path();
    write_test_file(root / "existing.toml", "old");
    ::chmod((root / "existing.toml").c_str(), 0600);
    // The link exists in every case, which is why "linked" is part of each expected tree. Its
    // target lies outside the root, so a write that followed it would leave a file there.
    std::filesystem::create_directory_symlink(outside.path(), root / "linked");
    // The case's name decides this setup: without "failing" in it, "taken" would not exist and the
    // write would have no obstacle. Creating taken/x makes "taken" a directory where the import
    // wants a file.
    if (std::string(c.name).find("failing") != std::string::npos) std::filesystem::create_directories(root / "taken/x");
    const Result<KeptSaves> written =
        write_import_plan(root, import_targets_of(c.layers, {"telegraf", "/hosts/web-01"}), {}, "import",
                          SaveGuard::replaced_by_request(), testing::no_warning_expected(), real_file_system());
    std::string got;
    if (!written) {
      got = written.error().to_string();
      // The temporary path differs from run to run, so it is replaced by a fixed marker before
      // comparing.
      if (const auto at = got.find(root.string()); at != std::string::npos)
        got.replace(at, root.string().size(), "{root}");
    } else {
      for (const std::string& entry : tree_entries(root)) {
        // Entries are paths relative to the root, so the prefix test also drops whatever lies
        // below a directory with such a name.
        if (entry.starts_with(".glimmerwick")) continue;
        got += entry;
        const auto path = root / entry;
        // symlink_status does not follow links, so "linked" is seen as a link and gets no content.
        if (std::filesystem::is_regular_file(std::filesystem::symlink_status(path))) {
          got += "=" + read_test_file(path);
          struct stat st;
          ::stat(path.c_str(), &st);
          // The mask drops the file type bits that st_mode also carries, leaving the permissions
          // to compare.
          if ((st.st_mode & 0777) == 0600) got += "(600)";
        }
        got += " ";
      }
    }
    EXPECT_EQ(got, c.want) << c.name;
    // Checked after success and failure alike: nothing may have passed through the link.
    EXPECT_TRUE(std::filesystem::is_empty(outside.path())) << c.name;
  }
}

// The limits are those of the working copy's own reader; a value a spec
// file cannot hold (a date) stays a warning of the layer.
TEST(CheckImportLimits, ALayerTheReaderWouldRefuseIsRefused) {
  std::string many_keys;
  // The inclusive bound gives k0 to k10000, which is 10001 keys, one over the limit. At roughly
  // 100 KB the text stays well below 1 MiB, so the size limit cannot answer first.
  for (int i = 0; i <= 10000; ++i) many_keys += "k" + std::to_string(i) + " = 1\n";
  std::string deep = "x";
  // One "x" plus 32 times ".x" is a dotted key of 33 parts, one deeper than allowed.
  for (int i = 0; i < 32; ++i) deep += ".x";
  struct Case {
    const char* name;
    std::string content;
    std::string want;  // empty: accepted
  };
  // The sizes count the two characters of "# " and the line feed: 2 + 1048573 + 1 = 1048576 is
  // accepted, and one more "x" gives 1048577.
  const Case cases[] = {
      {"exactly 1 MiB", "# " + std::string(1048576 - 3, 'x') + "\n", ""},
      {"one byte more", "# " + std::string(1048576 - 2, 'x') + "\n", "file is 1048577 bytes, the limit is 1048576"},
      {"more than 10000 keys", many_keys, "more than 10000 keys"},
      {"a string of 256 KiB and one byte", "s = \"" + std::string(262145, 'x') + "\"\n",
       "string of 262145 bytes, the limit is 262144"},
      {"nesting", deep + " = 1\n", "nesting deeper than 32"},
      {"a date is a note, not a refusal", "d = 1979-05-27\n", ""},
      {"a syntax error is a note too", "= x\n", ""},
  };
  for (const Case& c : cases) {
    // Each content is tried as the layer's own file and as a further file. The refusal must name
    // the file at fault, while the input stays in.conf.
    for (bool further : {false, true}) {
      std::vector<ImportedLayer> layers = {{.source = "in.conf", .path = "layers/a.toml", .content = "a = 1\n"}};
      if (further) {
        layers[0].files.push_back({"routes/r.toml", c.content});
      } else {
        layers[0].content = c.content;
      }
      const Status status = check_import_limits(layers);
      const std::string where = further ? "routes/r.toml" : "layers/a.toml";
      if (c.want.empty()) {
        EXPECT_TRUE(status) << c.name << ": " << status.error().to_string();
      } else {
        ASSERT_FALSE(status) << c.name;
        EXPECT_EQ(status.error().to_string(),
                  "refusing to import in.conf: " + where + " would be beyond a spec file limit: " + c.want)
            << c.name;
      }
    }
  }
}

// The refusal names the input on its one line, whatever the input's name
// holds; the error line escapes the rest of it.
TEST(CheckImportLimits, TheRefusalShowsTheInputOnItsLine) {
  for (const HostileValue& v : hostile_values()) {
    // The content is 2 + 1048574 + 1 = 1048577 bytes, so the layer is refused for each name and
    // there is always a message to inspect.
    const std::vector<ImportedLayer> layers = {{.source = "in" + v.raw + ".conf",
                                                .path = "layers/a.toml",
                                                .content = "# " + std::string(1048576 - 2, 'x') + "\n"}};
    const Status status = check_import_limits(layers);
    ASSERT_FALSE(status) << v.name;
    EXPECT_EQ(terminal_text(status.error().to_string(), LineFeeds::Keep),
              "refusing to import in" + v.shown +
                  ".conf: layers/a.toml would be beyond a spec file limit: file is 1048577 bytes, the limit is "
                  "1048576")
        << v.name;
  }
}

TEST(ImportReport, TextAndJsonOfOneLayer) {
  std::vector<ImportedLayer> layers = {{.source = "filebeat.yml",
                                        .path = "layers/imported/filebeat.toml",
                                        .instances = {"inputs.a", "inputs.b"},
                                        .files = {{"routes/r.toml", "x"}},
                                        .secrets = {"es_password"},
                                        .warnings = {"w"}}};
  // The text gives the number of instances and leaves secrets out; the JSON below lists both by
  // name.
  EXPECT_EQ(imported_layers_text(layers),
            "filebeat.yml \u2192 layers/imported/filebeat.toml (2 instance(s))\n  + routes/r.toml\n  warning: w\n");
  EXPECT_EQ(Json(imported_layers_json(layers)).dump(),
            R"([{"files":["routes/r.toml"],"instances":["inputs.a","inputs.b"],"path":"layers/imported/filebeat.toml",)"
            R"("replaces":[],"secrets":["es_password"],"source":"filebeat.yml","warnings":["w"]}])");
  // Only routes/r.toml belongs to this layer, so layers/other.toml must not show up in its report.
  const std::set<std::string> replaced = {"routes/r.toml", "layers/other.toml"};
  EXPECT_EQ(imported_layers_text(layers, replaced),
            "filebeat.yml \u2192 layers/imported/filebeat.toml (2 instance(s))\n  + routes/r.toml\n"
            "  replaces routes/r.toml\n  warning: w\n");
  EXPECT_EQ(Json(imported_layers_json(layers, replaced))[0]["replaces"].dump(), R"(["routes/r.toml"])");
  EXPECT_EQ(imported_layers_text({}), "");
}

// A plug-in or component name of the imported file reaches the report
// through its warnings: it is the file's text, escaped on the warning's
// line (OSC 52 would write the clipboard).
TEST(ImportReport, NamesFromTheFileAreEscaped) {
  for (const HostileValue& v : hostile_values()) {
    const std::vector<ImportedLayer> layers = {{.source = "in" + v.raw + ".conf",
                                                .path = "layers/imported/in.toml",
                                                .warnings = {"inputs." + v.raw + ": skipped"}}};
    EXPECT_EQ(imported_layers_text(layers), "in" + v.shown +
                                                ".conf \u2192 layers/imported/in.toml (0 instance(s))\n"
                                                "  warning: inputs." +
                                                v.shown + ": skipped\n")
        << v.name;
    // JSON values keep the raw text; escaping for display belongs to the text report alone.
    EXPECT_EQ(imported_layers_json(layers)[0]["warnings"][0], "inputs." + v.raw + ": skipped") << v.name;
  }
}

}  // namespace
}  // namespace wick
