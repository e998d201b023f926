#include "workcopy/clean_files.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>

#include "core/bounded_read.h"
#include "workcopy/update_journal.h"

namespace wick {

CleanFiles CleanFiles::load(const std::filesystem::path& root, std::int64_t walk_time_ns) {
  CleanFiles files;
  files.walk_time_ns_ = walk_time_ns;
  const std::filesystem::path path = root / kCleanFilesRelative;
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return files;
  Result<std::string> text = read_file_within(path, kCleanFileRecordLimit);
  if (!text) return files;
  const std::optional<CleanFileRecordText> record = check_clean_file_record(*text);
  if (!record) return files;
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
  while ((!current_ || current_->path < path) && !rest_.empty()) current_ = take_clean_file_line(rest_);
  if (!current_ || current_->path != path) return false;
  return current_->working == working && current_->base == base && older_than_record(working, trusted_before_ns_) &&
         older_than_record(base, trusted_before_ns_);
}

void CleanFiles::found(const std::string& path, const FileStamp& working, const FileStamp& base, bool clean) {
  // A pair written in the walk's second may change again unseen: it is
  // left out and looked at again next time.
  if (!clean || !older_than_record(working, walk_time_ns_) || !older_than_record(base, walk_time_ns_)) {
    findings_.insert_or_assign(path, std::nullopt);
    return;
  }
  findings_.insert_or_assign(path, CleanFileEntry{path, working, base});
  gained_ = true;
}

CleanFileRecord CleanFiles::updated() const {
  CleanFileRecord out;
  out.time_ns = walk_time_ns_;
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

void refresh_clean_files(const std::filesystem::path& root, FileLock& lock, const CleanFiles& files) {
  if (!files.gained() || !lock.valid() || !lock.make_exclusive(std::chrono::milliseconds(0))) return;
  WorkingCopyUpdate update{"refresh of the record of unchanged files", {}, std::nullopt, std::nullopt};
  update.clean_files = clean_file_record_text(files.updated());
  (void)apply_working_copy_update(root, update);
}

}  // namespace wick
