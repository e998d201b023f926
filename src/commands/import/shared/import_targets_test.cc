/*
 * Checks what plan_import decides and what a refusal says, and how import_source_of names an
 * input. Most tests put files into a fresh temporary working copy, build an ImportRecord by hand
 * that claims which import wrote them, and pass both with an ImportRun to plan_import. They then
 * compare either the exact refusal text or the replaced, removed, orphaned and record parts of the
 * plan. A file's state comes from three things set up together: its bytes, the base copy's bytes
 * and the recorded hash. The plan is never carried out, so the files on disk stay as each test put
 * them.
 */
#include "commands/import/shared/import_targets.h"

#include <optional>
#include <set>

#include <gtest/gtest.h>

#include "core/sha256.h"
#include "core/testing/temp_dir.h"
#include "workcopy/file_system.h"
#include "workcopy/working_copy.h"

namespace wick {
namespace {

// Writes a file, making its directories.
void put_target_file(const std::filesystem::path& path, const std::string& text) {
  // Directories that exist already are no error here, so several files can be put into one
  // directory one after another.
  std::filesystem::create_directories(path.parent_path());
  write_test_file(path, text);
}

namespace fs = std::filesystem;

// An owner and no selector. Hosts are part of what makes a source the same, so the rows below that
// use the owner "web" or add a selector stand for another source even with the same input.
const ImportHosts kEveryHost{"admins"};
// The tests create nothing at these paths. They serve as names that are compared and shown in
// refusals, while the files being decided on lie in the temporary working copy.
const ImportSource kWebOneSource{"telegraf", "/hosts/web-01/telegraf.conf", kEveryHost};
const ImportSource kWebTwoSource{"telegraf", "/hosts/web-02/telegraf.conf", kEveryHost};
const std::vector<std::string> kWebOneFile{"/hosts/web-01/telegraf.conf"};
const std::vector<std::string> kWebTwoFile{"/hosts/web-02/telegraf.conf"};
// What the targets usually hold. A working file with these bytes counts as already written, so the
// other contents in the tests differ from it on purpose of the case at hand.
constexpr const char* kImported = "new\n";

// What web-01's import wrote, with `content`.
ImportedFile web_one(const std::string& content) { return {kWebOneSource, sha256_hex(content), kWebOneFile}; }

// The import of web-01's telegraf.conf writing `targets`, each made from it.
ImportRun web_one_run(std::vector<ImportTarget> targets) {
  // Overwrites whatever origins the caller gave, which is why the callers leave that field as {}.
  for (ImportTarget& target : targets) target.origins = kWebOneFile;
  // The fields left out keep their defaults: known_by_path is false and both directory functions
  // are null. A test that needs one sets it on the returned run.
  return {kWebOneSource, std::move(targets)};
}

// Selectors are held as parsed JSON. A refusal shows them in the command line's form:
// {"matchLabels":{"host":"web-02"}} is expected as `--selector host=web-02`.
Json selector_of(const char* text) { return Json::parse(text); }

// A single target, layers/a.toml, is planned over and over with the same new content. The rows
// vary only what the base copy, the working copy and the record say about that path.
TEST(ImportTargetsTest, WhatATargetHoldsDecides) {
  // An empty optional means no such file or no record entry, which is not the same as an empty
  // file. A row with an error expects no plan at all, so its `replaced` is not looked at.
  struct Case {
    std::string name;
    std::optional<std::string> base;     // in the base copy
    std::optional<std::string> working;  // in the working copy
    std::optional<ImportedFile> recorded;
    bool replaced = false;
    std::string error = "";  // empty: written
  };
  // Expected when the bytes match neither the base nor the recorded hash and no import of the same
  // source is recorded. The target's own advice is worked into the sentence, followed by the
  // second way out, removing the file.
  const std::string local =
      "refusing to replace layers/a.toml: it is new or changed since the base revision, and its content is found "
      "nowhere else; import with another --prefix, or remove the file first";
  // Expected when the record names the same source but the hash no longer fits the bytes. Another
  // prefix is not suggested here, since the file is this import's own and the edits are what is at
  // stake.
  const std::string edited =
      "refusing to replace layers/a.toml: it was edited after the import of ../web-01/telegraf.conf wrote it, and "
      "importing again would lose those edits; to keep them, submit them and import again once `rebase` has brought "
      "them in, or copy the file out of the working copy and remove it; to discard them, remove the file first";
  // Same importer and same input as the run, but narrowed by a selector, so only the hosts tell
  // the two sources apart.
  const ImportSource web_one_for_web_two{"telegraf", kWebOneSource.input,
                                         ImportHosts{"admins", selector_of(R"({"matchLabels":{"host":"web-02"}})")}};
  // Differs from the run's source in the owner alone, so the refusal has to name `--owner web` for
  // the reader to see the difference.
  const ImportSource web_one_by_web{"telegraf", kWebOneSource.input, ImportHosts{"web"}};
  // The record of imports is a file anyone may have written: what it holds
  // stays on the refusal's one line.
  const ImportSource web_one_by_poisoned_owner{"telegraf", kWebOneSource.input,
                                               ImportHosts{"web\nerror: forged\x1b[2J"}};
  // The raw string leaves \n as a JSON escape, which the parser turns into a real line feed inside
  // the value. The refusal is expected to show it again as a backslash and an n.
  const ImportSource web_one_for_poisoned_selector{
      "telegraf", kWebOneSource.input,
      ImportHosts{"admins", selector_of(R"({"matchLabels":{"host":"web-02\nerror: forged"}})")}};
  // The columns are base, working, recorded, replaced and error. "Already the new content" is
  // accepted although web-02 is recorded as its writer, and is not counted as replaced because no
  // other content is lost. An entry without hosts matches a run with hosts when importer and input
  // agree, but the hiera row is refused because its importer differs. "Another source's import,
  // edited since" gets the `local` text: its hash fits the bytes no longer, so the file is treated
  // as work of its own and not as web-02's import.
  const std::vector<Case> cases = {
      {"absent", std::nullopt, std::nullopt, std::nullopt},
      {"already the new content", std::nullopt, kImported,
       ImportedFile{kWebTwoSource, sha256_hex(kImported), kWebTwoFile}},
      {"unchanged since the base", "kept\n", "kept\n", std::nullopt, true},
      {"an earlier import of the same source", std::nullopt, "earlier\n", web_one("earlier\n"), true},
      {"the same source's import, as the base has it", "earlier\n", "earlier\n", web_one("earlier\n"), true},
      {"the same file, imported with its directory", std::nullopt, "earlier\n",
       ImportedFile{{"telegraf", "/hosts/web-01", kEveryHost}, sha256_hex("earlier\n"), kWebOneFile}, true},
      {"the same input, recorded before hosts were", std::nullopt, "earlier\n",
       ImportedFile{{"telegraf", kWebOneSource.input}, sha256_hex("earlier\n"), kWebOneFile}, true},
      {"another source's import", std::nullopt, "theirs\n",
       ImportedFile{kWebTwoSource, sha256_hex("theirs\n"), kWebTwoFile}, false,
       "refusing to replace layers/a.toml: it holds the import of ../web-02/telegraf.conf; import with another "
       "--prefix"},
      {"another importer's import of the same input", std::nullopt, "theirs\n",
       ImportedFile{{"hiera", kWebOneSource.input}, sha256_hex("theirs\n"), kWebOneFile}, false,
       "refusing to replace layers/a.toml: it holds the hiera import of ../web-01/telegraf.conf; import with "
       "another --prefix"},
      {"the same input for other hosts", std::nullopt, "theirs\n",
       ImportedFile{web_one_for_web_two, sha256_hex("theirs\n"), kWebOneFile}, false,
       "refusing to replace layers/a.toml: it holds the import of ../web-01/telegraf.conf for --selector "
       "host=web-02; import with another --prefix to keep both; to replace it, remove the file first"},
      {"the same input for another owner", std::nullopt, "theirs\n",
       ImportedFile{web_one_by_web, sha256_hex("theirs\n"), kWebOneFile}, false,
       "refusing to replace layers/a.toml: it holds the import of ../web-01/telegraf.conf with --owner web; import "
       "with another --prefix to keep both; to replace it, remove the file first"},
      {"the same input for an owner whose name holds a line feed", std::nullopt, "theirs\n",
       ImportedFile{web_one_by_poisoned_owner, sha256_hex("theirs\n"), kWebOneFile}, false,
       "refusing to replace layers/a.toml: it holds the import of ../web-01/telegraf.conf with --owner "
       "web\\nerror: forged\x1b[2J; import with another --prefix to keep both; to replace it, remove the file "
       "first"},
      {"the same input for a selector whose value holds a line feed", std::nullopt, "theirs\n",
       ImportedFile{web_one_for_poisoned_selector, sha256_hex("theirs\n"), kWebOneFile}, false,
       "refusing to replace layers/a.toml: it holds the import of ../web-01/telegraf.conf for --selector "
       "host=web-02\\nerror: forged; import with another --prefix to keep both; to replace it, remove the file "
       "first"},
      {"a directory's import, made from this file and another", std::nullopt, "theirs\n",
       ImportedFile{{"telegraf", "/hosts/web-01", kEveryHost},
                    sha256_hex("theirs\n"),
                    {"/hosts/web-01/other.conf", "/hosts/web-01/telegraf.conf"}},
       false,
       "refusing to import ../web-01/telegraf.conf alone: layers/a.toml holds the import of ../web-01, made from it "
       "and other files; import ../web-01 instead"},
      {"the import of its directory, made from another of its files", std::nullopt, "theirs\n",
       ImportedFile{{"telegraf", "/hosts/web-01", kEveryHost}, sha256_hex("theirs\n"), {"/hosts/web-01/other.conf"}},
       false,
       "refusing to import ../web-01/telegraf.conf alone: layers/a.toml holds the import of ../web-01, made from "
       "another of its files, which names this file's layers otherwise; import ../web-01 instead"},
      {"another file of its directory imported alone, whose layers take the same names", std::nullopt, "theirs\n",
       ImportedFile{{"telegraf", "/hosts/web-01/a.conf", kEveryHost}, sha256_hex("theirs\n"), {"/hosts/web-01/a.conf"}},
       false,
       "refusing to import ../web-01/telegraf.conf alone: layers/a.toml holds the import of ../web-01/a.conf, another "
       "file of its directory, whose layers take the same names; import ../web-01 instead"},
      {"another file of its directory imported alone for other hosts", std::nullopt, "theirs\n",
       ImportedFile{
           {"telegraf", "/hosts/web-01/a.conf", ImportHosts{"web"}}, sha256_hex("theirs\n"), {"/hosts/web-01/a.conf"}},
       false,
       "refusing to replace layers/a.toml: it holds the import of ../web-01/a.conf; import with another --prefix"},
      {"a file its directory's import does not read, imported alone", std::nullopt, "theirs\n",
       ImportedFile{{"telegraf", "/hosts/web-01/a.txt", kEveryHost}, sha256_hex("theirs\n"), {"/hosts/web-01/a.txt"}},
       false,
       "refusing to replace layers/a.toml: it holds the import of ../web-01/a.txt; import with another --prefix"},
      {"the import of a directory that does not look where it lies", std::nullopt, "theirs\n",
       ImportedFile{{"telegraf", "/hosts", kEveryHost}, sha256_hex("theirs\n"), {"/hosts/other.conf"}}, false,
       "refusing to replace layers/a.toml: it holds the import of ..; import with another --prefix"},
      {"the import of its directory for other hosts", std::nullopt, "theirs\n",
       ImportedFile{
           {"telegraf", "/hosts/web-01", ImportHosts{"web"}}, sha256_hex("theirs\n"), {"/hosts/web-01/other.conf"}},
       false, "refusing to replace layers/a.toml: it holds the import of ../web-01; import with another --prefix"},
      {"the same source's import, edited since", std::nullopt, "edited\n", web_one("earlier\n"), false, edited},
      {"another source's import, edited since", std::nullopt, "edited\n",
       ImportedFile{kWebTwoSource, sha256_hex("theirs\n"), kWebTwoFile}, false, local},
      {"changed since the base", "kept\n", "edited\n", std::nullopt, false, local},
      {"written by no import", std::nullopt, "mine\n", std::nullopt, false, local},
  };
  // Each row gets its own directory, so a file put for one row cannot decide the next.
  for (const Case& c : cases) {
    TempDir dir;
    // The base copy's place is derived from the working copy's root. When a row has no base
    // content nothing is put there, and the file then counts as absent from the base revision.
    const fs::path base = base_tree_dir(dir.path());
    if (c.base) put_target_file(base / "layers/a.toml", *c.base);
    if (c.working) put_target_file(dir.path() / "layers/a.toml", *c.working);
    ImportRecord record;
    // Stored under the target's own path, since the record is looked up by path. Without an entry
    // the file counts as written by no import.
    if (c.recorded) record["layers/a.toml"] = *c.recorded;
    ImportRun run = web_one_run({{"layers/a.toml", kImported, {}, "import with another --prefix"}});
    // Reads .conf files directly in the directory and nothing deeper. For the input /hosts/web-01
    // the run's file is `telegraf.conf` and is read; for /hosts it is `web-01/telegraf.conf`,
    // whose parent is not empty, so that row gets the plain refusal. DirectoryReads is a function
    // pointer, so this lambda must not capture anything.
    run.member_of = [](const fs::path&, const fs::path& relative) {
      return relative.parent_path().empty() && relative.extension() == ".conf";
    };
    // The working directory resolves to /hosts/wc, which is why inputs show as `../web-01/...` and
    // /hosts itself as `..`. Comparing the parts without resolving the `..` first would take
    // web-02 as shared and lose it from the paths shown for web-02's import.
    auto plan = plan_import(dir.path(), base, record, run, "/hosts/web-02/../wc", real_file_system());
    if (!c.error.empty()) {
      // Ends the whole test on failure, since error() below is meant for a result that failed. The
      // remaining rows are then not run, so the row's name is printed with it.
      ASSERT_FALSE(plan.ok()) << c.name;
      EXPECT_EQ(plan.error().to_string(), c.error) << c.name;
      continue;
    }
    ASSERT_TRUE(plan.ok()) << c.name << ": " << plan.error().to_string();
    EXPECT_EQ(plan->replaced.contains("layers/a.toml"), c.replaced) << c.name;
    // The only path in the record is also the target, so there is no file that this import writes
    // no longer.
    EXPECT_TRUE(plan->removed.empty()) << c.name;
    // Whoever was recorded before, the entry now names this run's source, hash and origins. In the
    // row recorded for web-02 the file's bytes do not change, yet its entry passes to web-01.
    EXPECT_EQ(plan->record.at("layers/a.toml"), web_one(kImported)) << c.name;
  }
}

// Two files imported alone whose layers take the same names are sent to
// the import of the nearest directory that holds them both, where that
// import reads both, and to no directory above it.
TEST(ImportTargetsTest, TwoFilesNamedAlikeAreSentToTheNearestDirectoryHoldingBoth) {
  // `mine` is the file being imported now, and `theirs` is the file whose earlier import is
  // recorded for the same layer.
  struct Case {
    std::string name;
    std::string mine;
    std::string theirs;
    std::string error;
  };
  // The start of the plain refusal, for rows where importing a common directory would not settle
  // the clash.
  const std::string other = "refusing to replace layers/a.toml: it holds the import of ";
  // In the second row /hosts/web-01 holds both files and reads both `a.conf` and
  // `telegraf.d/x/a.conf`, so it is the directory suggested. For the two hosts the nearest common
  // directory is /hosts, where the files are `web-01/a.conf` and `web-02/a.conf`: neither lies at
  // the top or below telegraf.d, so no directory is suggested.
  const std::vector<Case> cases = {
      {"two files of one directory", "/hosts/web-01/a.conf", "/hosts/web-01/b.conf",
       "refusing to import ../web-01/a.conf alone: layers/a.toml holds the import of ../web-01/b.conf, another file "
       "of its directory, whose layers take the same names; import ../web-01 instead"},
      {"a file and one in the directory's telegraf.d", "/hosts/web-01/a.conf", "/hosts/web-01/telegraf.d/x/a.conf",
       "refusing to import ../web-01/a.conf alone: layers/a.toml holds the import of ../web-01/telegraf.d/x/a.conf, "
       "another file of its directory, whose layers take the same names; import ../web-01 instead"},
      // The nearest directory holding both, telegraf.d, reads neither: the
      // directory above it would, but names other layers too.
      {"two files below telegraf.d", "/hosts/web-01/telegraf.d/x/a.conf", "/hosts/web-01/telegraf.d/y/a.conf",
       other + "../web-01/telegraf.d/y/a.conf; import with another --prefix"},
      {"files of two hosts' directories", "/hosts/web-01/a.conf", "/hosts/web-02/a.conf",
       other + "../web-02/a.conf; import with another --prefix"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const fs::path base = base_tree_dir(dir.path());
    // These bytes fit the recorded hash and are not in the base copy. The file is therefore an
    // unedited import of the other source, and each refusal is about whose it is, not about edits.
    put_target_file(dir.path() / "layers/a.toml", "theirs\n");
    ImportRecord record;
    record["layers/a.toml"] =
        ImportedFile{{"telegraf", c.theirs, kEveryHost}, sha256_hex("theirs\n"), std::vector<std::string>{c.theirs}};
    // Built by hand because web_one_run would set the source and the origins to web-01's
    // telegraf.conf instead of the row's file.
    ImportRun run{{"telegraf", c.mine, kEveryHost},
                  {{"layers/a.toml", kImported, {c.mine}, "import with another --prefix"}}};
    // A directory's import reads its .conf files and those at any depth
    // below its telegraf.d.
    run.member_of = [](const fs::path&, const fs::path& relative) {
      // The extension is tested first, so the first part is taken only from a path that is not
      // empty. For telegraf.d as the input, `x/a.conf` begins with `x` and is not read.
      return relative.extension() == ".conf" && (relative.parent_path().empty() || *relative.begin() == "telegraf.d");
    };
    auto plan = plan_import(dir.path(), base, record, run, "/hosts/web-02/../wc", real_file_system());
    ASSERT_FALSE(plan.ok()) << c.name;
    EXPECT_EQ(plan.error().to_string(), c.error) << c.name;
  }
}

// The files of the record that the import writes no longer: its own go
// while they hold what it wrote, nothing else ever does.
TEST(ImportTargetsTest, WhatAFileNoLongerWrittenHoldsDecides) {
  // Here `recorded` is not optional: each row has an entry for layers/b.toml, a path the run does
  // not write. With neither `removed` nor an error, the row expects the import to go ahead and
  // leave the file alone.
  struct Case {
    std::string name;
    std::optional<std::string> base;
    std::optional<std::string> working;
    ImportedFile recorded;
    bool removed = false;
    std::string error = "";
  };
  // The same importer and input, but narrowed to one host. Its layer must outlive an import for
  // other hosts, or importing one input twice for different hosts would delete the first result.
  const ImportedFile other_hosts{
      {"telegraf", kWebOneSource.input, ImportHosts{"admins", selector_of(R"({"matchLabels":{"host":"web-02"}})")}},
      sha256_hex("old\n"),
      kWebOneFile};
  // After a merge the file holds "merged\n" while the record has the hash of "old\n". It may still
  // go, because the base revision keeps those bytes. The edited row holds "edited\n", which is in
  // neither place, so the import stops. The last row is refused although b.toml is no target: it
  // was made from this file and another, so a file imported alone can neither rewrite it nor drop
  // it.
  const std::vector<Case> cases = {
      {"the same source's, untouched", std::nullopt, "old\n", web_one("old\n"), true},
      {"the same source's, as the base has it after a merge", "merged\n", "merged\n", web_one("old\n"), true},
      {"the same file's, written by its directory's import", std::nullopt, "old\n",
       ImportedFile{{"telegraf", "/hosts/web-01", kEveryHost}, sha256_hex("old\n"), kWebOneFile}, true},
      {"the same source's, gone", std::nullopt, std::nullopt, web_one("old\n")},
      {"the same source's, edited", "old\n", "edited\n", web_one("old\n"), false,
       "refusing to remove layers/b.toml: the import of ../web-01/telegraf.conf wrote it and this import writes it "
       "no longer, but it was edited since; to keep it, move it to another name, which no import removes, and give "
       "the kept copy a new metadata.name, since a later import may write the old one again; to discard the edits, "
       "remove the file first"},
      {"another source's", std::nullopt, "old\n", ImportedFile{kWebTwoSource, sha256_hex("old\n"), kWebTwoFile}},
      {"another importer's", std::nullopt, "old\n",
       ImportedFile{{"vector", kWebOneSource.input, kEveryHost}, sha256_hex("old\n"), kWebOneFile}},
      {"the same input's for other hosts", std::nullopt, "old\n", other_hosts},
      {"a directory's import, made from this file and another", std::nullopt, "old\n",
       ImportedFile{{"telegraf", "/hosts/web-01", kEveryHost},
                    sha256_hex("old\n"),
                    {"/hosts/web-01/other.conf", "/hosts/web-01/telegraf.conf"}},
       false,
       "refusing to import ../web-01/telegraf.conf alone: layers/b.toml holds the import of ../web-01, made from it "
       "and other files; import ../web-01 instead"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const fs::path base = base_tree_dir(dir.path());
    if (c.base) put_target_file(base / "layers/b.toml", *c.base);
    if (c.working) put_target_file(dir.path() / "layers/b.toml", *c.working);
    // The only entry is for b.toml, and the only target, a.toml, is absent and so can always be
    // written. What comes out is thus decided by b.toml alone.
    const ImportRecord record = {{"layers/b.toml", c.recorded}};
    auto plan = plan_import(dir.path(), base, record, web_one_run({{"layers/a.toml", kImported, {}, "P"}}), "/hosts/wc",
                            real_file_system());
    if (!c.error.empty()) {
      ASSERT_FALSE(plan.ok()) << c.name;
      EXPECT_EQ(plan.error().to_string(), c.error) << c.name;
      continue;
    }
    ASSERT_TRUE(plan.ok()) << c.name << ": " << plan.error().to_string();
    // Compares the whole set, so a path removed by mistake beside b.toml would fail too.
    EXPECT_EQ(plan->removed, c.removed ? std::set<std::string>{"layers/b.toml"} : std::set<std::string>{}) << c.name;
    // Kept in the record while the file is there and stays.
    EXPECT_EQ(plan->record.contains("layers/b.toml"), c.working && !c.removed) << c.name;
    // Nothing is written before the plan is carried out.
    EXPECT_EQ(fs::exists(dir.path() / "layers/b.toml"), c.working.has_value()) << c.name;
  }
}

// An input file imported alone and gone since, from where the import of
// its directory looks, is the directory's: what was made from it goes as
// the directory's own. Nothing else of the record is taken for gone.
TEST(ImportTargetsTest, ADirectoryTakesTheFilesGoneFromWhereItLooks) {
  // Most rows rely on the defaults, which describe a file of the same importer and hosts that is
  // gone and whose layer was not edited. A row names only what differs.
  struct Case {
    std::string name;
    // Below the directory's parent: the input file the recorded layer was
    // made from, and what is there now.
    std::string origin;
    // What lies at the origin when the plan is made. The kinds matter because a name that is taken
    // again, by a directory for example, does not mean the input file is still there.
    enum { Gone, File, DanglingLink, Directory, LinkToDirectory } now = Gone;
    std::string importer = "telegraf";
    ImportHosts hosts = kEveryHost;
    bool edited = false;
    bool removed = false;
    std::string error = "";
  };
  // A link to nothing is not taken for gone, so its layer stays, while a link to a directory is,
  // since what it leads to is no regular file. The later rows have no file at the origin either,
  // yet keep the layer: b.txt and sub/b.conf are not read by the function below, other/b.conf lies
  // outside the input, and the last two differ in hosts or importer.
  const std::vector<Case> cases = {
      {.name = "a file of the directory, gone", .origin = "host/b.conf", .removed = true},
      {.name = "a file of the directory, gone and the layer edited",
       .origin = "host/b.conf",
       .edited = true,
       .error = "refusing to remove layers/b.toml: the import of host/b.conf wrote it and this import writes it no "
                "longer, but it was edited since; to keep it, move it to another name, which no import removes, and "
                "give the kept copy a new metadata.name, since a later import may write the old one again; to "
                "discard the edits, remove the file first"},
      {.name = "a file of the directory, still there", .origin = "host/b.conf", .now = Case::File},
      {.name = "a link of the directory to nothing", .origin = "host/b.conf", .now = Case::DanglingLink},
      {.name = "a file of the directory, a directory now",
       .origin = "host/b.conf",
       .now = Case::Directory,
       .removed = true},
      {.name = "a file of the directory, a link to a directory now",
       .origin = "host/b.conf",
       .now = Case::LinkToDirectory,
       .removed = true},
      {.name = "a file of the directory it does not read", .origin = "host/b.txt"},
      {.name = "a file of a directory below it", .origin = "host/sub/b.conf"},
      {.name = "a file of a directory beside it", .origin = "other/b.conf"},
      {.name = "a file for other hosts", .origin = "host/b.conf", .hosts = ImportHosts{"web"}},
      {.name = "another importer's file", .origin = "host/b.conf", .importer = "logstash"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    // Origins are compared as canonical paths. If the temporary directory were itself reached
    // through a link, paths built from its plain name would not match.
    const fs::path root = fs::canonical(dir.path());
    const fs::path wc = root / "wc";
    // The input of the run's one target. It also makes the `host` directory, which must exist
    // before a link can be created in it below.
    put_target_file(root / "host/a.conf", "[[inputs.cpu]]\n");
    const std::string origin = (root / c.origin).string();
    if (c.now == Case::File) put_target_file(origin, "[[inputs.mem]]\n");
    // The target nowhere.conf is never created, so the link itself exists but leads nowhere.
    if (c.now == Case::DanglingLink) fs::create_symlink(root / "nowhere.conf", origin);
    if (c.now == Case::Directory) fs::create_directories(origin);
    // Leads back to `host`, which is enough here: following the link gives a directory.
    if (c.now == Case::LinkToDirectory) fs::create_directory_symlink(root / "host", origin);
    // Only "old\n" fits the hash recorded below. The base copy is left empty, so an edited layer
    // has nothing else to excuse its removal.
    put_target_file(wc / "layers/b.toml", c.edited ? "edited\n" : "old\n");
    // The source's input and its single origin are the same path, which is how a file imported
    // alone is recorded.
    const ImportRecord record = {{"layers/b.toml", {{c.importer, origin, c.hosts}, sha256_hex("old\n"), {origin}}}};
    ImportRun run{{"telegraf", (root / "host").string(), kEveryHost},
                  {{"layers/a.toml", kImported, {(root / "host/a.conf").string()}, "P"}}};
    // Set because the input is a directory. It is asked about paths relative to that input, so
    // `b.conf` is read and `sub/b.conf` is not.
    run.directory_reads = [](const fs::path&, const fs::path& relative) {
      return relative.parent_path().empty() && relative.extension() == ".conf";
    };
    auto plan = plan_import(wc, base_tree_dir(wc), record, run, root, real_file_system());
    if (!c.error.empty()) {
      ASSERT_FALSE(plan.ok());
      EXPECT_EQ(plan.error().to_string(), c.error);
      continue;
    }
    ASSERT_TRUE(plan.ok()) << plan.error().to_string();
    EXPECT_EQ(plan->removed, c.removed ? std::set<std::string>{"layers/b.toml"} : std::set<std::string>{});
    // The layer is on disk in each row, so its entry may be missing from the new record only when
    // the plan removes the file.
    EXPECT_EQ(plan->record.contains("layers/b.toml"), !c.removed);
  }
}

// A file another source's import wrote, beside what this one writes, is
// told of only when every input file it was made from is gone; an entry
// that names the input directory instead of its files (written before
// layers of a directory's component files named them) counts as gone
// only when the directory is.
TEST(ImportTargetsTest, AKeptFileIsToldOfOnlyWhenItsInputsAreGone) {
  // `told` says whether the kept layer is expected in the plan's `orphaned` list.
  struct Case {
    std::string name;
    std::vector<std::string> origins;  // below the root; "vec" is the input
    bool told;
  };
  // vec/b.yaml and the directory vec/sources are created below, while vec/a.yaml and `gone` are
  // not. With a.yaml and b.yaml as origins one is still there, so nothing is told. As an origin,
  // vec/sources counts as gone because it is a directory, but `vec` does not, because it is the
  // recorded input itself.
  const std::vector<Case> cases = {
      {"its file gone", {"vec/a.yaml"}, true},
      {"its file there", {"vec/b.yaml"}, false},
      {"one of its files there", {"vec/a.yaml", "vec/b.yaml"}, false},
      {"its file a directory now", {"vec/sources"}, true},
      {"the input directory, there", {"vec"}, false},
      {"the input directory, gone", {"gone"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const fs::path root = fs::canonical(dir.path());
    const fs::path wc = root / "wc";
    put_target_file(root / "vec/b.yaml", "sinks: {}\n");
    put_target_file(root / "vec/sources/s.yaml", "type: stdin\n");
    put_target_file(root / "other/c.yaml", "sources: {}\n");
    // Lies in `layers`, the directory the run's target goes into. Only such neighbours are
    // reported, so a file elsewhere would not test the rule.
    put_target_file(wc / "layers/kept.toml", "old\n");
    std::vector<std::string> origins;
    for (const std::string& origin : c.origins) origins.push_back((root / origin).string());
    // An origin that is the input directory must equal the recorded input, so the row for `gone`
    // needs that as its input too; the others use `vec`.
    const std::string input = (root / (c.origins.front() == "gone" ? "gone" : "vec")).string();
    const ImportRecord record = {{"layers/kept.toml", {{"vector", input, kEveryHost}, sha256_hex("old\n"), origins}}};
    // Another input of the same importer with no directory function set, so kept.toml belongs to
    // another source and may be reported but not removed.
    const ImportRun run{{"vector", (root / "other/c.yaml").string(), kEveryHost},
                        {{"layers/c.toml", kImported, {(root / "other/c.yaml").string()}, "P"}}};
    auto plan = plan_import(wc, base_tree_dir(wc), record, run, root, real_file_system());
    ASSERT_TRUE(plan.ok()) << plan.error().to_string();
    EXPECT_EQ(plan->orphaned.size(), c.told ? 1U : 0U);
    // Being told of a file does not remove it, even when all its inputs are gone.
    EXPECT_TRUE(plan->removed.empty());
  }
}

// A journey is known by its file, named after it: any earlier import of it
// is its own, and no other file is its.
TEST(ImportTargetsTest, AnImportKnownByItsPathRemovesNothing) {
  TempDir dir;
  const ImportSource recording_one{"chrome", "/rec/one.json"};
  const ImportSource recording_two{"chrome", "/rec/two.json"};
  put_target_file(dir.path() / "journeys/home.toml", "old\n");
  put_target_file(dir.path() / "journeys/shop.toml", "shop\n");
  put_target_file(dir.path() / "journeys/edited.toml", "edited\n");
  // home.toml was made from one.json, while the other two come from two.json, the input of both
  // runs below. The hash for edited.toml is that of "shop\n", which its bytes do not fit.
  ImportRecord record = {{"journeys/home.toml", {recording_one, sha256_hex("old\n"), {"/rec/one.json"}}},
                         {"journeys/shop.toml", {recording_two, sha256_hex("shop\n"), {"/rec/two.json"}}},
                         {"journeys/edited.toml", {recording_two, sha256_hex("shop\n"), {"/rec/two.json"}}}};
  // The closing `true` is known_by_path. It lets this import of two.json replace home.toml
  // although the record says one.json; by source alone the file would be another import's.
  const ImportRun home{recording_two, {{"journeys/home.toml", kImported, {"/rec/two.json"}, ""}}, true};
  auto plan = plan_import(dir.path(), base_tree_dir(dir.path()), record, home, "/rec", real_file_system());
  ASSERT_TRUE(plan.ok()) << plan.error().to_string();
  EXPECT_EQ(plan->replaced, std::set<std::string>{"journeys/home.toml"});
  // shop.toml comes from the same source, is untouched and is not written by this run, which would
  // otherwise be grounds to remove it. The edited file would likewise stop the import, yet is not
  // mentioned.
  EXPECT_TRUE(plan->removed.empty());
  // Being known by its path settles whose file it is, not whether it may be lost, so edits still
  // stop the import.
  const ImportRun edited{recording_two, {{"journeys/edited.toml", kImported, {"/rec/two.json"}, ""}}, true};
  auto refused = plan_import(dir.path(), base_tree_dir(dir.path()), record, edited, "/rec", real_file_system());
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().to_string(),
            "refusing to replace journeys/edited.toml: it was edited after the import of two.json wrote it, and "
            "importing again would lose those edits; to keep them, submit them and import again once `rebase` has "
            "brought them in, or copy the file out of the working copy and remove it; to discard them, remove the "
            "file first");
}

// Many files are in the way at once, and files with the same reason, the same other import and the
// same advice are expected to share one line.
TEST(ImportTargetsTest, RefusalsAreGroupedByWhyAndWhatToDo) {
  TempDir dir;
  const ImportRecord record = {{"layers/l.toml", {kWebTwoSource, sha256_hex("l\n"), kWebTwoFile}},
                               {"routes/r.toml", {kWebTwoSource, sha256_hex("r\n"), kWebTwoFile}},
                               {"secrets/s.toml", {kWebTwoSource, sha256_hex("s\n"), kWebTwoFile}},
                               {"layers/e.toml", web_one("e\n")},
                               {"layers/f.toml", web_one("f\n")},
                               {"layers/g.toml", web_one("g\n")},
                               {"layers/h.toml", web_one("h\n")}};
  // Gives each file bytes that fit no recorded hash, such as "e edited\n". secrets/u.toml is left
  // out, so it is absent and should appear in no refusal.
  for (const char* name : {"layers/l.toml", "routes/r.toml", "secrets/s.toml", "secrets/t.toml", "layers/e.toml",
                           "layers/f.toml", "layers/g.toml", "layers/h.toml"}) {
    put_target_file(dir.path() / name, fs::path(name).stem().string() + " edited\n");
  }
  // Puts back what the record says web-02's import wrote, such as "l\n" for l.toml. These three
  // thus count as unedited imports of another source, and the rest stay edited.
  for (const char* name : {"layers/l.toml", "routes/r.toml", "secrets/s.toml"}) {
    put_target_file(dir.path() / name, fs::path(name).stem().string() + "\n");
  }
  // l.toml and r.toml are held by the same import but advise P and R, so they come on separate
  // lines, while r.toml and s.toml share one. g.toml and h.toml are recorded for this source and
  // are not targets, so they are refused as removals.
  auto plan = plan_import(dir.path(), base_tree_dir(dir.path()), record,
                          web_one_run({{"layers/l.toml", "1", {}, "P"},
                                       {"routes/r.toml", "2", {}, "R"},
                                       {"secrets/s.toml", "3", {}, "R"},
                                       {"secrets/t.toml", "4", {}, "R"},
                                       {"secrets/u.toml", "5", {}, "R"},
                                       {"layers/e.toml", "6", {}, "P"},
                                       {"layers/f.toml", "7", {}, "P"}}),
                          "/", real_file_system());
  ASSERT_FALSE(plan.ok());
  // The wording follows the number of files: "it holds" for one and "they hold" for two. The
  // refusals for targets come first and those for removals last, one to a line.
  EXPECT_EQ(plan.error().to_string(),
            "refusing to replace layers/l.toml: it holds the import of hosts/web-02/telegraf.conf; P\n"
            "refusing to replace routes/r.toml, secrets/s.toml: they hold the import of hosts/web-02/telegraf.conf; R\n"
            "refusing to replace secrets/t.toml: it is new or changed since the base revision, and its content is "
            "found nowhere else; R, or remove the file first\n"
            "refusing to replace layers/e.toml, layers/f.toml: they were edited after the import of "
            "hosts/web-01/telegraf.conf wrote them, and importing again would lose those edits; to keep them, submit "
            "them and import again once `rebase` has brought them in, or copy the files out of the working copy and "
            "remove them; to discard them, remove the files first\n"
            "refusing to remove layers/g.toml, layers/h.toml: the import of hosts/web-01/telegraf.conf wrote them and "
            "this import writes them no longer, but they were edited since; to keep them, move them to another name, "
            "which no import removes, and give each kept copy a new metadata.name, since a later import may write the "
            "old ones again; to discard the edits, remove the files first");
}

// Entries of files gone go; those of files as the base has them stay, so
// that a later import of their source still knows them.
TEST(ImportTargetsTest, TheRecordKeepsWhatImportsWroteWhileItIsThere) {
  TempDir dir;
  const fs::path base = base_tree_dir(dir.path());
  // merged.toml is the same in the base copy and the working copy, as after a submitted import
  // came back. Its entry has to survive even though the base now has the file.
  put_target_file(base / "layers/merged.toml", "m\n");
  put_target_file(dir.path() / "layers/merged.toml", "m\n");
  put_target_file(dir.path() / "layers/edited.toml", "edited\n");
  put_target_file(dir.path() / "layers/kept.toml", "k\n");
  // back.toml already holds the target's content and has no entry. Nothing about it needs writing,
  // but it is expected to gain an entry naming web-01.
  put_target_file(base / "layers/back.toml", "b\n");
  put_target_file(dir.path() / "layers/back.toml", "b\n");
  // gone.toml has an entry and no file, so its entry is dropped. edited.toml keeps the hash of
  // "e\n" although the file holds "edited\n"; a new hash would make the edit look like the
  // import's own work.
  const ImportRecord record = {{"layers/merged.toml", {kWebTwoSource, sha256_hex("m\n"), kWebTwoFile}},
                               {"layers/gone.toml", {kWebTwoSource, sha256_hex("g\n"), kWebTwoFile}},
                               {"layers/edited.toml", {kWebTwoSource, sha256_hex("e\n"), kWebTwoFile}},
                               {"layers/kept.toml", {kWebTwoSource, sha256_hex("k\n"), kWebTwoFile}}};
  auto plan = plan_import(dir.path(), base, record,
                          web_one_run({{"layers/back.toml", "b\n", {}, "P"}, {"layers/fresh.toml", "f\n", {}, "P"}}),
                          "/", real_file_system());
  ASSERT_TRUE(plan.ok()) << plan.error().to_string();
  const ImportRecord want = {{"layers/back.toml", web_one("b\n")},
                             {"layers/edited.toml", {kWebTwoSource, sha256_hex("e\n"), kWebTwoFile}},
                             {"layers/fresh.toml", web_one("f\n")},
                             {"layers/kept.toml", {kWebTwoSource, sha256_hex("k\n"), kWebTwoFile}},
                             {"layers/merged.toml", {kWebTwoSource, sha256_hex("m\n"), kWebTwoFile}}};
  // Comparing the whole record also catches an entry that should have been dropped.
  EXPECT_EQ(plan->record, want);
}

// A path the record could not read back is refused before anything is
// planned, so that the record stays readable for later imports.
TEST(ImportTargetsTest, PathsThatAreNoSpecPathsAreRefused) {
  // Each path breaks one rule: a part starting with a dot at the front, an empty part, a part
  // starting with a dot in the middle, and the wrong ending.
  for (const char* path : {"./layers/a.toml", "layers//a.toml", "layers/.a/b.toml", "layers/a.txt"}) {
    TempDir dir;
    auto plan = plan_import(dir.path(), base_tree_dir(dir.path()), {}, web_one_run({{path, kImported, {}, "P"}}), "/",
                            real_file_system());
    ASSERT_FALSE(plan.ok()) << path;
    // The path is shown just as the run gave it, not tidied: `./layers/a.toml` keeps its leading
    // dot.
    EXPECT_EQ(plan.error().to_string(),
              std::string("refusing to write \"") + path +
                  "\": not a spec path (relative, ending in .toml, no empty part or part starting with a dot)");
  }
}

TEST(ImportTargetsTest, TheSourceIsTheCanonicalInput) {
  TempDir dir;
  put_target_file(dir.path() / "web-01/telegraf.conf", "x");
  // A second way to the same file, so two spellings of one input can be told from two inputs.
  fs::create_directory_symlink(dir.path() / "web-01", dir.path() / "link");
  // The expected value starts from the canonical temporary directory, since a link above it would
  // otherwise make the comparison fail.
  const ImportSource canonical = import_source_of("telegraf", fs::canonical(dir.path()) / "web-01/telegraf.conf");
  EXPECT_EQ(import_source_of("telegraf", dir.path() / "link/../web-01/./telegraf.conf"), canonical);
  EXPECT_EQ(import_source_of("telegraf", dir.path() / "link/telegraf.conf"), canonical);
  // Nothing exists there to resolve, so the path is only tidied by its text: `such/..` cancels out
  // and /no/input is left.
  EXPECT_EQ(import_source_of("telegraf", "/no/such/../input").input, "/no/input");
  // Hosts are carried over unchanged. The calls above leave them out, so those sources compare
  // equal with no hosts on either side.
  EXPECT_EQ(import_source_of("telegraf", dir.path() / "link/telegraf.conf", kEveryHost).hosts, kEveryHost);
}

}  // namespace
}  // namespace wick
