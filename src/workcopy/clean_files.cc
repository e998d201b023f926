#include "workcopy/clean_files.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "workcopy/file_access.h"
#include "workcopy/file_system.h"
#include "workcopy/working_copy.h"
#include "workcopy/working_copy_update.h"

namespace wick {

CleanFiles CleanFiles::load(const std::filesystem::path& root, FileSystem& fs, std::int64_t walk_time_ns) {
  CleanFiles files;
  files.walk_time_ns_ = walk_time_ns;
  struct stat st;
  if (fs.lstat(root / kMarkerDir, st) != 0 || !S_ISDIR(st.st_mode)) return files;
  files.device_ = static_cast<std::uint64_t>(st.st_dev);
  // A link is never followed: what it leads to is no record of this
  // working copy.
  const std::filesystem::path path = root / kCleanFilesRelative;
  if (fs.lstat(path, st) != 0 || !S_ISREG(st.st_mode) || st.st_dev != *files.device_) return files;
  // Read within the bound of any file of the working copy, which is the
  // record's too.
  static_assert(kCleanFileRecordLimit == kWorkingCopyFileLimit);
  Result<std::string> text = read_regular_file(path, fs);
  if (!text) return files;
  const std::optional<CleanFileRecordText> record = check_clean_file_record(*text);
  // A record probed on another file system says nothing of this one.
  if (!record || record->device != *files.device_) return files;
  if (!record->trusted) {
    files.untrusted_ = true;
    return files;
  }
  // A record cannot have been taken after it was written.
  files.trusted_before_ns_ = std::min(record->time_ns, file_stamp_of(st).mtime_ns);
  const std::size_t entries_at = static_cast<std::size_t>(record->entries.data() - text->data());
  files.text_ = std::make_shared<const std::string>(std::move(*text));
  files.entries_ = std::string_view(*files.text_).substr(entries_at, record->entries.size());
  files.rest_ = files.entries_;
  return files;
}

bool CleanFiles::known_clean(const std::string& path, const FileStamp& working, const FileStamp& base) {
  if (current_ && path < current_->path) {
    current_.reset();
    rest_ = entries_;
  }
  const std::uint64_t device = device_.value_or(0);
  while ((!current_ || current_->path < path) && !rest_.empty()) current_ = take_clean_file_line(rest_, device);
  if (!current_ || current_->path != path) return false;
  return current_->working == working && current_->base == base && older_than_record(working, trusted_before_ns_) &&
         older_than_record(base, trusted_before_ns_);
}

void CleanFiles::found(const std::string& path, const FileStamp& working, const FileStamp& base, bool clean) {
  if (untrusted_) return;
  // A pair written in the walk's second may change again unseen: it is
  // left out and looked at again next time. So is a file on another file
  // system than the record's, whose change time was never probed.
  if (!clean || !older_than_record(working, walk_time_ns_) || !older_than_record(base, walk_time_ns_) ||
      working.device != device_ || base.device != device_) {
    findings_.insert_or_assign(path, std::nullopt);
    return;
  }
  findings_.insert_or_assign(path, CleanFileEntry{path, working, base});
  gained_ = true;
}

CleanFileRecord CleanFiles::updated() const {
  CleanFileRecord out;
  out.time_ns = walk_time_ns_;
  out.device = device_.value_or(0);
  const CleanFileRecord loaded = (text_ ? parse_clean_file_record(*text_) : std::nullopt).value_or(CleanFileRecord{});
  auto old = loaded.entries.begin();
  auto add_old_before = [&](const std::string* limit) {
    for (; old != loaded.entries.end() && (!limit || old->path < *limit); ++old) {
      const bool trusted =
          older_than_record(old->working, trusted_before_ns_) && older_than_record(old->base, trusted_before_ns_);
      if (trusted && !findings_.contains(old->path)) out.entries.push_back(*old);
    }
  };
  for (const auto& [path, entry] : findings_) {
    add_old_before(&path);
    if (entry) out.entries.push_back(*entry);
  }
  add_old_before(nullptr);
  return out;
}

CleanFileRecord CleanFiles::untrusted() const { return CleanFileRecord{walk_time_ns_, device_.value_or(0), false, {}}; }

void refresh_clean_files(const std::filesystem::path& root, WorkingCopyLock& lock, const CleanFiles& files,
                         FileSystem& fs, const ChangeTimeCalls& probe) {
  if (!files.gained() || !lock.valid() || !lock.make_exclusive(std::chrono::milliseconds(0)).ok()) return;
  // No working file is written: the record alone, a cache of stamps.
  WorkingCopyUpdate update{kCleanFilesRefresh, SaveGuard::replaced_by_request()};
  update.clean_files =
      CleanFilesWrite{clean_file_record_text(files.updated()), clean_file_record_text(files.untrusted())};
  update.change_time = probe;
  // Its switch watches no target: no one saves into the record, so no save
  // can be replaced unseen, and the switch has nothing to warn of.
  const NoteSink nothing_to_warn_of = [](const std::string&) {};
  (void)apply_working_copy_update(root, update, nothing_to_warn_of, fs);
}

}  // namespace wick
