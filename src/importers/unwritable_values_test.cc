/*
 * Runs small configuration texts through the importers and compares the whole text of the refusal,
 * then checks how a long list is cut off, using records made by hand. A table of cases drives the
 * first test: each gives an importer, an input name and its text, and import_one puts the input on
 * disk where the importer reads from there. An empty expected error means that the import must
 * succeed.
 */
#include "importers/unwritable_values.h"

#include <gtest/gtest.h>

#include "core/testing/temp_dir.h"
#include "importers/beats/beats_import.h"
#include "importers/hiera/hiera_import.h"
#include "importers/telegraf/telegraf_import.h"
#include "importers/testing/input_tree.h"
#include "importers/vector/vector_import.h"

namespace wick {
namespace {

// Chosen by each case, because the name cannot tell the importer: both Vector and Hiera cases use
// `.yaml` inputs.
enum class Tool { telegraf, vector, filebeat, hiera };

// The one file's import through its importer; a Vector component file (its
// name has a '/') is imported as the directory that holds it, a Hiera data
// file as that of a hierarchy of one level, which reads it.
Result<std::vector<ImportedLayer>> import_one(Tool tool, const std::string& name, const std::string& text) {
  // Declared ahead of the switch so that the directory outlives the import in whichever case reads
  // from it.
  TempDir dir;
  switch (tool) {
    // The Telegraf builder takes the text itself, so nothing is written to the directory.
    case Tool::telegraf: {
      WICK_ASSIGN(ImportedLayer layer, build_telegraf_file_layer(name, text, ImportOptions{}));
      return std::vector<ImportedLayer>{std::move(layer)};
    }
    case Tool::filebeat: {
      write_input_tree(dir.path(), {{name, text}});
      WICK_ASSIGN(ImportedLayer layer, import_beats(BeatKind::Filebeat, dir.path() / name, ImportOptions{}));
      return std::vector<ImportedLayer>{std::move(layer)};
    }
    case Tool::hiera: {
      // The level's path is the name without its first directory: `data/common.yaml` gives
      // `common.yaml`, which Hiera looks up under its default data directory, `data`.
      write_input_tree(dir.path(), {{"hiera.yaml", "version: 5\nhierarchy:\n  - name: Common\n    path: " +
                                                       name.substr(name.find('/') + 1) + "\n"},
                                    {name, text}});
      WICK_ASSIGN(HieraImport imported, import_hiera(dir.path(), HieraImportOptions{}));
      return std::move(imported.layers);
    }
    // Leaves the switch because import_vector already returns a list of layers and needs no
    // wrapping.
    case Tool::vector:
      break;
  }
  write_input_tree(dir.path(), {{name, text}});
  return import_vector(name.find('/') == std::string::npos ? dir.path() / name : dir.path(), ImportOptions{});
}

// A value a spec file cannot hold is refused where the import meets it,
// named by the input file and its own key path there; every such value is
// named at once. What the import does not carry over refuses nothing.
TEST(UnwritableValues, RefusedNamingTheInputFileAndEveryKey) {
  // Ends with the parenthesis that each expected "(datetime" opens.
  const std::string quote = ": quote it as a string)";
  // `file` is the name the input is imported under and, where an error is expected, also the name
  // that error starts with.
  struct Case {
    const char* name;
    Tool tool;
    std::string file;
    std::string text;
    std::string error;  // empty: imported
  };
  // The expected order is that of the search, not of the text. Objects are walked in key order, so
  // in the first case `at` comes before `day` although it is written after it. For Vector,
  // components come before global options, so `timeout` is last although it opens the text. Values
  // in `[api]` and in a source without a type are absent, since neither is carried over. The long
  // string has 262145 bytes, one more than the limit, to pin the boundary.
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
      {"Vector YAML: the infinities, nan and integers past both 64-bit ranges, in one refusal, but where not "
       "imported",
       Tool::vector, "vector.yaml",
       "api: {x: .nan}\nsources:\n  in:\n    type: file\n    a: .inf\n    b: [-.Inf, !!float .NaN]\n"
       "    c: -9223372036854775809\n    d: 9223372036854775808\n    e: 18446744073709551616\n    f: "
       "0x10000000000000000\n",
       "vector.yaml: a spec file cannot hold sources.in.a (inf), sources.in.b[0] (-inf), sources.in.b[1] (nan), "
       "sources.in.c (integer -9223372036854775809, below -9223372036854775808), sources.in.d (integer "
       "9223372036854775808, above 9223372036854775807), sources.in.e (integer 18446744073709551616, above "
       "9223372036854775807), sources.in.f (integer 0x10000000000000000, above 9223372036854775807)"},
      {"Filebeat: the infinities, nan and integers past the signed range, where the layer and its route carry them; "
       "a decimal integer below it is the float the Beat reads",
       Tool::filebeat, "filebeat.yml",
       "filebeat.inputs:\n  - type: tcp\n    a: .inf\n    b: -9223372036854775809\n    c: 0x10000000000000000\n"
       "    fields: {d: .NaN}\noutput.logstash: {hosts: [l], timeout: -.inf, e: 9223372036854775808}\n"
       "logging.level: .nan\n",
       "filebeat.yml: a spec file cannot hold output.logstash.e (integer 9223372036854775808, above "
       "9223372036854775807), output.logstash.timeout (-inf), filebeat.inputs[0].a (inf), filebeat.inputs[0].c "
       "(integer 0x10000000000000000, above 9223372036854775807), filebeat.inputs[0].fields.d (nan)"},
      {"Hiera: the infinities, nan and integers past both 64-bit ranges; a global tag is a text but for such an "
       "integer",
       Tool::hiera, "data/common.yaml",
       "telegraf::inputs:\n  cpu: [{a: .inf, b: -.Inf, c: .nan}]\ntelegraf::outputs:\n  file: {d: "
       "-9223372036854775809, e: 9223372036854775808, f: 1_000_000_000_000_000_000_000}\n"
       "telegraf::global_tags: {g: .nan, h: -9223372036854775809}\n",
       "data/common.yaml: a spec file cannot hold global_tags.h (integer -9223372036854775809, below "
       "-9223372036854775808), inputs.cpu[0].a (inf), inputs.cpu[0].b (-inf), inputs.cpu[0].c (nan), outputs.file.d "
       "(integer -9223372036854775809, below -9223372036854775808), outputs.file.e (integer 9223372036854775808, "
       "above 9223372036854775807), outputs.file.f (integer 1_000_000_000_000_000_000_000, above "
       "9223372036854775807)"},
      {"Hiera: a global tag that is nan is its text", Tool::hiera, "data/common.yaml",
       "telegraf::inputs: {cpu: [{}]}\ntelegraf::global_tags: {g: .nan}\n", ""},
      {"Vector JSON: an integer past the signed range", Tool::vector, "vector.json",
       R"({"sources": {"in": {"type": "file", "n": 18446744073709551615}}})",
       "vector.json: a spec file cannot hold sources.in.n (integer 18446744073709551615, above "
       "9223372036854775807)"},
  };
  for (const auto& c : cases) {
    auto layer = import_one(c.tool, c.file, c.text);
    if (c.error.empty()) {
      // The streamed text is evaluated on failure alone, so error() is not called on a layer that
      // was built.
      EXPECT_TRUE(layer) << c.name << ": " << layer.error().to_string();
      continue;
    }
    // An assertion rather than an expectation: it leaves the test here, since the next line needs
    // an error to read.
    ASSERT_FALSE(layer) << c.name;
    EXPECT_EQ(layer.error().to_string(), c.error) << c.name;
  }
}

// Calls unwritable_values_error directly, as the cut-off depends on the records alone and needs no
// input text.
TEST(UnwritableValues, ARefusalListsAHundredAndCountsTheRest) {
  std::vector<UnwritableValue> found;
  // Makes `k0` to `k101`. The first belongs to `b.conf` and the other 101 to `a.conf`, so a
  // message sorted by file name would fail the check on its beginning.
  for (int i = 0; i < 102; ++i) found.push_back({i == 0 ? "b.conf" : "a.conf", "k" + std::to_string(i), "nan"});
  const std::string message = unwritable_values_error(found).to_string();
  EXPECT_TRUE(
      message.starts_with("b.conf: a spec file cannot hold k0 (nan); a.conf: a spec file cannot hold k1 (nan), "))
      << message;
  // Counting from zero, `k99` is the hundredth value listed. The limit covers the whole message
  // and not each file: one value of `b.conf` and 99 of `a.conf` are named, which leaves `k100` and
  // `k101` to be counted.
  EXPECT_TRUE(message.ends_with(", k99 (nan); and 2 more")) << message;
}

}  // namespace
}  // namespace wick
