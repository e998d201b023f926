/*
 * Finds the working copy a path belongs to, and reads and rewrites its base record. The search
 * climbs from the starting path by its text alone and tries to read a record at each step, the
 * first one found ending it. A place without a record gives an empty result, while a record that
 * is there but cannot be read or parsed gives an error.
 */
#include "workcopy/working_copy.h"

#include <sys/stat.h>

#include <utility>

#include "core/file_context.h"
#include "workcopy/change_set_ref.h"
#include "workcopy/file_access.h"

namespace wick {

std::filesystem::path base_info_path(const std::filesystem::path& root) { return root / kMarkerDir / "base.json"; }

std::filesystem::path base_tree_dir(const std::filesystem::path& root) { return root / kMarkerDir / "base"; }

namespace {

// A failed stat counts as no file, whatever its cause, so the upward search passes such a
// directory by.
bool is_regular_file_followed(const std::filesystem::path& path, FileSystem& fs) {
  struct stat st;
  return fs.stat(path, st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

std::optional<std::filesystem::path> lexical_parent(const std::filesystem::path& path) {
  std::filesystem::path trimmed = path;
  // A trailing slash leaves an empty last component: "/a/b/" is first cut to "/a/b", so that its
  // parent is "/a" and not "/a/b" again.
  if (!trimmed.has_filename() && trimmed.has_relative_path()) trimmed = trimmed.parent_path();
  if (!trimmed.has_relative_path()) return std::nullopt;
  return trimmed.parent_path();
}

Result<std::optional<WorkingCopy>> read_working_copy_at(const std::filesystem::path& dir, FileSystem& fs) {
  const std::filesystem::path marker = base_info_path(dir);
  if (!is_regular_file_followed(marker, fs)) return std::optional<WorkingCopy>();
  WICK_ASSIGN(std::string bytes, with_reading_context(read_regular_file(marker, fs), marker));
  Result<BaseInfo> base = with_reading_context(parse_base_info(bytes), marker);
  if (!base && base.error().cause<ChangeSetIdRefused>() != nullptr) {
    // Every command reads base.json first: without a way out, the working
    // copy would be stuck.
    return Error(base.error().to_string() + "\nNo command can name that change set, and every command in " +
                 dir.string() + " stops here. To go on, remove the \"change_set\" member from " + marker.string() +
                 ": the working copy then records no change set, and the next `wickctl changeset submit` creates "
                 "one.");
  }
  if (!base) return std::move(base).error();
  return std::optional<WorkingCopy>(WorkingCopy{dir, std::move(*base)});
}

Result<std::optional<WorkingCopy>> find_working_copy(const std::filesystem::path& start, FileSystem& fs) {
  for (std::optional<std::filesystem::path> candidate = start; candidate; candidate = lexical_parent(*candidate)) {
    // An error ends the walk here, so a damaged inner record never lets an outer working copy be
    // taken instead.
    WICK_ASSIGN(std::optional<WorkingCopy> found, read_working_copy_at(*candidate, fs));
    if (found) return found;
  }
  return std::optional<WorkingCopy>();
}

Error not_in_a_working_copy() { return Error("not in a working copy (run `wickctl spec pull` first)"); }

Status write_base_info(const WorkingCopy& wc, FileSystem& fs) {
  // Checked before the directory is made, since both steps after it would write through a link.
  WICK_TRY(refuse_links_below(wc.root, kBaseInfoRelative, fs));
  WICK_TRY(make_directories(wc.root / kMarkerDir, fs));
  return fs.replace_file(base_info_path(wc.root), base_info_text(wc.base));
}

}  // namespace wick
