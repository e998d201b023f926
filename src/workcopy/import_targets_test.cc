/*
 * Checks `plan_import` and `import_source_of` against small trees laid out on disk. The planning
 * tests put files into the working copy and its base copy inside a fresh `TempDir`, hand over a
 * record built in memory, and compare either the full refusal text or the returned plan. No target
 * is written here: what a plan says about `replaced` and `record` is the whole result. Because
 * messages are compared entire, a change of wording, grouping or shown path in the planner has to
 * be made here too.
 */
#include "workcopy/import_targets.h"

#include <optional>

#include <gtest/gtest.h>

#include "core/sha256.h"
#include "core/testing/temp_dir.h"
#include "workcopy/working_copy.h"

namespace wick {
namespace {

// Writes a file, making its directories.
void put_target_file(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  write_test_file(path, text);
}

namespace fs = std::filesystem;

// The two sources share an importer and differ only in input, so a refusal between them comes from
// the path. The "hiera" row below covers the reverse, one input under two importers.
const ImportSource kWebOneSource{"telegraf", "/hosts/web-01/telegraf.conf"};
const ImportSource kWebTwoSource{"telegraf", "/hosts/web-02/telegraf.conf"};
constexpr const char* kImported = "new\n";

TEST(ImportTargetsTest, WhatATargetHoldsDecides) {
  struct Case {
    std::string name;
    // nullopt leaves the file out altogether, which is not the same as an empty file.
    std::optional<std::string> base;     // in the base copy
    std::optional<std::string> working;  // in the working copy
    std::optional<ImportedFile> recorded;
    // Looked at only in rows that expect success; a refusal yields no plan to ask.
    bool replaced = false;
    std::string error = "";  // empty: written
  };
  // Shared by the three rows whose content matches neither the base nor a recorded hash. The hint
  // about removing the file follows the target's own advice here, and is absent when another
  // import holds the file.
  const std::string local =
      "refusing to replace layers/a.toml: it is new or changed since the base revision, and its content is found "
      "nowhere else; import with another --prefix, or remove the file first";
  // Members left off a row take their defaults, so the first two rows expect a write that replaces
  // nothing. The second is recorded for the other source, yet passes because the file already
  // holds the new content.
  const std::vector<Case> cases = {
      {"absent", std::nullopt, std::nullopt, std::nullopt},
      {"already the new content", std::nullopt, kImported, ImportedFile{kWebTwoSource, sha256_hex(kImported)}},
      {"unchanged since the base", "kept\n", "kept\n", std::nullopt, true},
      {"an earlier import of the same source", std::nullopt, "earlier\n",
       ImportedFile{kWebOneSource, sha256_hex("earlier\n")}, true},
      {"the same source's import, as the base has it", "earlier\n", "earlier\n",
       ImportedFile{kWebOneSource, sha256_hex("earlier\n")}, true},
      {"another source's import", std::nullopt, "theirs\n", ImportedFile{kWebTwoSource, sha256_hex("theirs\n")}, false,
       "refusing to replace layers/a.toml: it holds the import of ../web-02/telegraf.conf; import with another "
       "--prefix"},
      {"another importer's import of the same input", std::nullopt, "theirs\n",
       ImportedFile{{"hiera", kWebOneSource.input}, sha256_hex("theirs\n")}, false,
       "refusing to replace layers/a.toml: it holds the hiera import of ../web-01/telegraf.conf; import with "
       "another --prefix"},
      {"the same source's import, edited since", std::nullopt, "edited\n",
       ImportedFile{kWebOneSource, sha256_hex("earlier\n")}, false, local},
      {"changed since the base", "kept\n", "edited\n", std::nullopt, false, local},
      {"written by no import", std::nullopt, "mine\n", std::nullopt, false, local},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const fs::path base = base_tree_dir(dir.path());
    if (c.base) put_target_file(base / "layers/a.toml", *c.base);
    if (c.working) put_target_file(dir.path() / "layers/a.toml", *c.working);
    ImportRecord record;
    if (c.recorded) record["layers/a.toml"] = *c.recorded;
    // The `..` in the last argument must be resolved before inputs are shown:
    // `/hosts/web-02/../wc` is `/hosts/wc`, from which the other input reads
    // `../web-02/telegraf.conf`.
    auto plan = plan_import(dir.path(), base, record, kWebOneSource,
                            {{"layers/a.toml", kImported, "import with another --prefix"}}, "/hosts/web-02/../wc");
    if (!c.error.empty()) {
      ASSERT_FALSE(plan.ok()) << c.name;
      EXPECT_EQ(plan.error().to_string(), c.error) << c.name;
      continue;
    }
    ASSERT_TRUE(plan.ok()) << c.name << ": " << plan.error().to_string();
    EXPECT_EQ(plan->replaced.contains("layers/a.toml"), c.replaced) << c.name;
    // Every written row ends up under the importing source with the new hash, even the one
    // recorded for the other source before.
    EXPECT_EQ(plan->record.at("layers/a.toml"), (ImportedFile{kWebOneSource, sha256_hex(kImported)})) << c.name;
  }
}

// Targets share a line only when both reason and advice agree. `l` and `r` have one reason but
// advice P and R, so they part; `r` and `s` agree on both and join as "they hold"; `t` has the
// advice of `s` but another reason. `u` is absent on disk and goes unmentioned.
TEST(ImportTargetsTest, RefusalsAreGroupedByWhyAndWhatToDo) {
  TempDir dir;
  const ImportRecord record = {{"layers/l.toml", {kWebTwoSource, sha256_hex("l\n")}},
                               {"routes/r.toml", {kWebTwoSource, sha256_hex("r\n")}},
                               {"secrets/s.toml", {kWebTwoSource, sha256_hex("s\n")}}};
  for (const char* name : {"layers/l.toml", "routes/r.toml", "secrets/s.toml", "secrets/t.toml"}) {
    // The stem gives each file its text, `layers/l.toml` holding "l\n", which must match the hash
    // recorded above or the refusal would become the "found nowhere else" one.
    put_target_file(dir.path() / name, fs::path(name).stem().string() + "\n");
  }
  auto plan = plan_import(dir.path(), base_tree_dir(dir.path()), record, kWebOneSource,
                          {{"layers/l.toml", "1", "P"},
                           {"routes/r.toml", "2", "R"},
                           {"secrets/s.toml", "3", "R"},
                           {"secrets/t.toml", "4", "R"},
                           {"secrets/u.toml", "5", "R"}},
                          "/");
  ASSERT_FALSE(plan.ok());
  EXPECT_EQ(plan.error().to_string(),
            "refusing to replace layers/l.toml: it holds the import of hosts/web-02/telegraf.conf; P\n"
            "refusing to replace routes/r.toml, secrets/s.toml: they hold the import of hosts/web-02/telegraf.conf; R\n"
            "refusing to replace secrets/t.toml: it is new or changed since the base revision, and its content is "
            "found nowhere else; R, or remove the file first");
}

// Entries of files gone or as the base has them go; a target written as
// the base has it is not recorded.
TEST(ImportTargetsTest, TheRecordKeepsOnlyWhatImportsStillHold) {
  TempDir dir;
  const fs::path base = base_tree_dir(dir.path());
  put_target_file(base / "layers/merged.toml", "m\n");
  put_target_file(dir.path() / "layers/merged.toml", "m\n");
  // Recorded with the hash of "e\n" but holding other text: the entry is expected to stay, old
  // hash included.
  put_target_file(dir.path() / "layers/edited.toml", "edited\n");
  put_target_file(dir.path() / "layers/kept.toml", "k\n");
  put_target_file(base / "layers/back.toml", "b\n");
  put_target_file(dir.path() / "layers/back.toml", "b\n");
  const ImportRecord record = {{"layers/merged.toml", {kWebTwoSource, sha256_hex("m\n")}},
                               {"layers/gone.toml", {kWebTwoSource, sha256_hex("g\n")}},
                               {"layers/edited.toml", {kWebTwoSource, sha256_hex("e\n")}},
                               {"layers/kept.toml", {kWebTwoSource, sha256_hex("k\n")}}};
  // None of the recorded paths is a target, so dropping `merged` and `gone` shows that the plan
  // goes over the whole record.
  auto plan = plan_import(dir.path(), base, record, kWebOneSource,
                          {{"layers/back.toml", "b\n", "P"}, {"layers/fresh.toml", "f\n", "P"}}, "/");
  ASSERT_TRUE(plan.ok()) << plan.error().to_string();
  const ImportRecord want = {{"layers/edited.toml", {kWebTwoSource, sha256_hex("e\n")}},
                             {"layers/fresh.toml", {kWebOneSource, sha256_hex("f\n")}},
                             {"layers/kept.toml", {kWebTwoSource, sha256_hex("k\n")}}};
  EXPECT_EQ(plan->record, want);
}

// A path the record could not read back is refused before anything is
// planned, so that the record stays readable for later imports.
TEST(ImportTargetsTest, PathsThatAreNoSpecPathsAreRefused) {
  for (const char* path : {"./layers/a.toml", "layers//a.toml", "layers/.a/b.toml", "layers/a.txt"}) {
    TempDir dir;
    // With an empty record and nothing on disk, the target would count as absent and be written,
    // so only its path can cause the refusal.
    auto plan = plan_import(dir.path(), base_tree_dir(dir.path()), {}, kWebOneSource, {{path, kImported, "P"}}, "/");
    ASSERT_FALSE(plan.ok()) << path;
    EXPECT_EQ(plan.error().to_string(),
              std::string("refusing to write \"") + path +
                  "\": not a spec path (relative, ending in .toml, no empty part or part starting with a dot)");
  }
}

TEST(ImportTargetsTest, TheSourceIsTheCanonicalInput) {
  TempDir dir;
  put_target_file(dir.path() / "web-01/telegraf.conf", "x");
  fs::create_directory_symlink(dir.path() / "web-01", dir.path() / "link");
  // The temporary directory may itself lie behind a link, so the expected path starts from its
  // canonical form.
  const ImportSource canonical = import_source_of("telegraf", fs::canonical(dir.path()) / "web-01/telegraf.conf");
  EXPECT_EQ(import_source_of("telegraf", dir.path() / "link/../web-01/./telegraf.conf"), canonical);
  // Tidying the path as text would leave `link` in it; only resolving it on disk gives `web-01`.
  EXPECT_EQ(import_source_of("telegraf", dir.path() / "link/telegraf.conf"), canonical);
  EXPECT_EQ(import_source_of("telegraf", "/no/such/../input").input, "/no/input");
}

}  // namespace
}  // namespace wick
