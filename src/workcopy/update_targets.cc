#include "workcopy/update_targets.h"

#include <sys/stat.h>

#include <string>

#include "workcopy/clean_file_record.h"
#include "workcopy/file_access.h"
#include "workcopy/import_record.h"
#include "workcopy/working_copy.h"

namespace wick {
namespace {

// Every existing component of `spec_path` below `root` must be a directory
// (or a file the update removes first), and the target a regular file;
// symbolic links are refused wherever they are.
Status check_target(const std::filesystem::path& root, const std::string& spec_path, const Overlay& files) {
  std::filesystem::path at = root;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = spec_path.find('/', start);
    const bool last = end == std::string::npos;
    at /= spec_path.substr(start, last ? std::string::npos : end - start);
    struct stat st;
    if (::lstat(at.c_str(), &st) != 0) return {};
    if (S_ISLNK(st.st_mode)) return Error(at.string() + " is a symbolic link");
    if (last) {
      if (!S_ISREG(st.st_mode)) return Error(at.string() + " is not a regular file");
      return {};
    }
    if (!S_ISDIR(st.st_mode)) {
      const auto removed = files.find(spec_path.substr(0, end));
      if (removed == files.end() || removed->second) return Error(at.string() + " is not a directory");
      return {};
    }
    start = end + 1;
  }
}

}  // namespace

Status check_update_targets(const std::filesystem::path& root, const WorkingCopyUpdate& update) {
  WICK_TRY(refuse_links_below(root, kMarkerDir));
  if (update.base_tree) WICK_TRY(refuse_links_below(root, kBaseTreeRelative));
  if (update.base_info) WICK_TRY(refuse_links_below(root, kBaseInfoRelative));
  if (update.import_record) WICK_TRY(refuse_links_below(root, kImportRecordRelative));
  // Whatever lies at the place of the record of unchanged files is
  // replaced, never followed: `.glimmerwick` itself was checked above.
  for (const auto& [path, content] : update.files) WICK_TRY(check_target(root, path, update.files));
  return {};
}

Status check_journal_targets(const std::filesystem::path& root, const UpdateJournal& journal) {
  WICK_TRY(refuse_links_below(root, std::string(kMarkerDir) + "/" + journal.stage));
  const std::filesystem::path stage = root / kMarkerDir / journal.stage;
  struct stat st;
  if (::lstat(stage.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) return Error(stage.string() + " is not a directory");
  Overlay files;
  for (const std::string& path : journal.write) {
    WICK_TRY(refuse_links_below(stage, "files/" + path));
    files.emplace(path, std::string());
  }
  for (const std::string& path : journal.remove) files.emplace(path, std::nullopt);
  for (const auto& [path, content] : files) WICK_TRY(check_target(root, path, files));
  return {};
}

}  // namespace wick
