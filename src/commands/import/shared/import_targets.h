// What an import may replace and remove in a working copy.
//
// A target that is absent, already holds the new content, or is as the base
// revision has it is written. One holding exactly what an earlier import of
// the same source wrote is replaced. A file an earlier import of the same
// source wrote that this one writes no longer is removed when it holds
// exactly what was written or is as the base revision has it. Anything else
// in the way (another source's import, a file edited since an import wrote
// it, work found nowhere else) stops the whole import.
//
// The same source: the same importer for the same hosts, and either the
// same input or input files that this import reads again (a file imported
// alone and then with its directory, or the reverse). An import of a
// directory reads again, too, an input file that lies where it looks and
// is gone (or is no longer a regular file, as when a directory took its
// name): what was made from a file imported alone goes with the file,
// as when the directory is always imported whole. A file imported alone
// that an earlier import made one layer of with other files is refused:
// importing that input again is the way on. So is a file imported alone
// whose layer's name the import of its directory gave another of its files
// (a.yaml beside a.toml), which that import names otherwise, and one whose
// layers another file of its directory, imported alone, holds under the
// same names (a.conf and telegraf.d/x/a.conf).
#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "core/error.h"
#include "workcopy/file_system.h"
#include "workcopy/import_record.h"

namespace wick {

// One file an import would write, the input files it is made from
// (canonical paths), and the way to go on that its refusal suggests when
// another source's import holds it ("import with another --prefix").
struct ImportTarget {
  std::string path;
  std::string content;
  std::vector<std::string> origins;
  std::string advice;
};

// Whether an import of the directory `input` reads a file at `relative`
// below it, were a regular file there.
using DirectoryReads = bool (*)(const std::filesystem::path& input, const std::filesystem::path& relative);

// The import being planned.
struct ImportRun {
  ImportSource source;
  std::vector<ImportTarget> targets;
  // True where the target's path alone says what it is (a journey's file,
  // named after the journey): whatever input an earlier import of the same
  // importer wrote it from, it is this import's, and nothing else is
  // removed.
  bool known_by_path = false;
  // Where the import looks, when its input is a directory; none else.
  DirectoryReads directory_reads = nullptr;
  // Where an import of a directory by the same importer looks, when the
  // input is a file; none else. Such an import of a directory that looks
  // where the file lies names the file's layers among those of its other
  // files: a file of it in the way is refused with the directory to import.
  DirectoryReads member_of = nullptr;
};

// A file of the record that an import keeps, though every input file it
// was made from is gone: the inputs as the refusals show them, each on one
// line.
struct OrphanedFile {
  std::string path;
  std::vector<std::string> inputs;

  bool operator==(const OrphanedFile&) const = default;
};

struct ImportPlan {
  // The targets replaced over other content: kept by the base revision, or
  // written by an earlier import of the same source.
  std::set<std::string> replaced;
  // Files an earlier import of the same source wrote that this one writes
  // no longer, to remove with the write.
  std::set<std::string> removed;
  // The record once the targets are written and the files removed: theirs
  // set, entries of removed files and of files gone dropped.
  ImportRecord record;
  // Files of other sources' imports in a directory the import writes into
  // whose input files are all gone (fetched again elsewhere, say): kept,
  // since another path is another source, and to be told of, by path.
  std::vector<OrphanedFile> orphaned;
};

// Decides before anything is written, from the files' bytes: neither the
// record nor any stamp decides alone that a file may go. `base_dir` is the
// base copy and `cwd` the directory the command started in, which the
// inputs named in a refusal are shown relative to.
Result<ImportPlan> plan_import(const std::filesystem::path& root, const std::filesystem::path& base_dir,
                               const ImportRecord& record, const ImportRun& run, const std::filesystem::path& cwd,
                               FileSystem& fs);

// The source of an import of `input` by `importer` for `hosts`: the input's
// canonical path, or the absolute path made lexically normal when it cannot
// be resolved.
ImportSource import_source_of(std::string importer, const std::filesystem::path& input,
                              std::optional<ImportHosts> hosts = std::nullopt);

// The canonical form of an input file's path, as import_source_of makes
// the input's.
std::string canonical_input_path(const std::filesystem::path& path);

}  // namespace wick
