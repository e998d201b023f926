#include "workcopy/update_staging.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>
#include <vector>

#include "core/file_context.h"
#include "core/io_error.h"
#include "workcopy/file_access.h"
#include "workcopy/tree_removal.h"
#include "workcopy/update_leftovers.h"
#include "workcopy/working_copy.h"

namespace wick {
namespace {

// A new file, with the old target's permission bits when it has one; its
// directory is there already.
Status write_staged_file(const std::filesystem::path& staged, std::string_view bytes,
                         const std::filesystem::path& replaced, FileSystem& fs) {
  struct stat st;
  // The target was checked to be no link.
  const bool keep_mode = !replaced.empty() && fs.lstat(replaced, st) == 0 && S_ISREG(st.st_mode);
  int fd = -1;
  if (const int error = fs.open(staged, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, keep_mode ? 0600 : 0666, fd);
      error != 0) {
    return system_error(error);
  }
  Status status;
  if (keep_mode && ::fchmod(fd, st.st_mode & 07777) != 0) status = system_error(errno);
  if (status) status = write_all_fd(fd, bytes);
  // Starts the write-out now, so that the data of all the files is on its
  // way while the next ones are written; the flush later only waits.
  if (status) ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE);
  if (::close(fd) != 0 && status) status = system_error(errno);
  return status;
}

// The error names the file, or the directory that could not be made for it.
Status write_staged(const std::filesystem::path& staged, std::string_view bytes, const std::filesystem::path& replaced,
                    FileSystem& fs) {
  WICK_TRY(make_directories(staged.parent_path(), fs));
  return with_writing_context(write_staged_file(staged, bytes, replaced, fs), staged);
}

// Waits until one file's data, whose write-out began as it was written,
// has reached the device. The device's cache is flushed once for all of
// them by the directory syncs that follow: the first one commits the file
// system's journal, which holds every staged file's size and blocks (as
// git's batch mode relies on); a flush per file would cost milliseconds
// each.
Status sync_file_data(const std::filesystem::path& path, FileSystem& fs) {
  // Non-blocking: whatever was put in its place, the open never waits.
  int fd = -1;
  if (const int error = fs.open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK, 0, fd); error != 0) {
    return system_error(error);
  }
  Status status;
  if (::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER) !=
      0) {
    status = system_error(errno);
  }
  ::close(fd);
  return status;
}

// Makes durable what this update staged in `stage`, and nothing of other
// processes: the files' data (their write-out was started as each was
// written), then the directories that name them with fsync, the stage
// last. Each sync is announced to the hook as "sync staged {path in the
// stage}".
Status sync_staged(const std::filesystem::path& stage, const std::vector<std::filesystem::path>& files, StepGate& gate,
                   FileSystem& fs) {
  constexpr std::string_view kStep = "sync staged ";
  for (const std::filesystem::path& file : files) {
    WICK_TRY(gate.pass(sync_step(kStep, stage, file)));
    WICK_TRY(with_writing_context(sync_file_data(file, fs), file));
  }
  for (const std::filesystem::path& dir : directories_up_to(stage.parent_path(), files)) {
    WICK_TRY(gate.pass(sync_step(kStep, stage, dir)));
    fs.sync_directory(dir);
  }
  WICK_TRY(gate.pass(sync_step(kStep, stage, stage)));
  fs.sync_directory(stage);
  return {};
}

}  // namespace

Result<UpdateStaging> UpdateStaging::create(const std::filesystem::path& marker, const StepGate& gate, FileSystem& fs) {
  std::string pattern = (marker / (std::string(kStagePrefix) + "XXXXXX")).string();
  if (const int error = fs.make_unique_directory(pattern); error != 0) {
    return writing_error(system_error(error), marker);
  }
  return UpdateStaging(pattern, gate, fs);
}

UpdateStaging::UpdateStaging(std::filesystem::path path, const StepGate& gate, FileSystem& fs)
    : path_(std::move(path)), gate_(gate), fs_(&fs) {}

UpdateStaging::UpdateStaging(UpdateStaging&& other) noexcept
    : path_(std::move(other.path_)), gate_(other.gate_), fs_(other.fs_), released_(other.released_) {
  other.released_ = true;
}

UpdateStaging::~UpdateStaging() {
  if (released_ || gate_.stopped()) return;
  // What cannot be removed now goes with a later command's leftovers; the
  // stages made on mounts go first, found by the record in this one.
  remove_leftover_stage(path_.parent_path().parent_path(), path_.filename().string(), *fs_);
}

Status stage_update(const std::filesystem::path& stage, const std::filesystem::path& root,
                    const WorkingCopyUpdate& update, StepGate& gate, ChangeTimeTrust& trust, FileSystem& fs) {
  std::vector<std::filesystem::path> written;
  WICK_TRY(gate.pass("stage files"));
  for (const auto& [path, content] : update.files) {
    if (!content) continue;
    written.push_back(stage / "files" / path);
    WICK_TRY(write_staged(written.back(), *content, root / path, fs));
  }
  if (update.base_tree) {
    WICK_TRY(gate.pass("stage base"));
    WICK_TRY(make_directories(stage / "base", fs));
    for (const auto& [path, bytes] : *update.base_tree) {
      written.push_back(stage / "base" / path);
      WICK_TRY(write_staged(written.back(), bytes, {}, fs));
    }
  }
  if (update.base_info) {
    WICK_TRY(gate.pass("stage base.json"));
    written.push_back(stage / "base.json");
    WICK_TRY(write_staged(written.back(), base_info_text(*update.base_info), {}, fs));
  }
  if (update.import_record) {
    WICK_TRY(gate.pass("stage imports.json"));
    written.push_back(stage / "imports.json");
    WICK_TRY(write_staged(written.back(), *update.import_record, {}, fs));
  }
  if (update.clean_files) {
    WICK_TRY(gate.pass("stage clean-files"));
    written.push_back(stage / "clean-files");
    // The record says whether stamps tell every change; where they do not,
    // the record that says so takes its place.
    const std::string& text = trust.trusted() ? update.clean_files->text : update.clean_files->if_change_time_unkept;
    WICK_TRY(write_staged(written.back(), text, {}, fs));
  }
  // The whole staging directory, down to its entry in `.glimmerwick`, is
  // durable before the journal points at it.
  WICK_TRY(sync_staged(stage, written, gate, fs));
  WICK_TRY(gate.pass("sync " + std::string(kMarkerDir)));
  fs.sync_directory(root / kMarkerDir);
  return {};
}

}  // namespace wick
