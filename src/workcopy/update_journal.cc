#include "workcopy/update_journal.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <set>
#include <system_error>
#include <utility>
#include <vector>

#include "checks/spec_file.h"
#include "core/atomic_file.h"
#include "core/file_context.h"
#include "core/io_error.h"
#include "core/json.h"
#include "core/json_text.h"
#include "core/sha256.h"
#include "core/text.h"
#include "core/unicode.h"
#include "workcopy/change_time_probe.h"
#include "workcopy/clean_file_record.h"
#include "workcopy/file_access.h"
#include "workcopy/import_record.h"
#include "workcopy/spec_tree_files.h"
#include "workcopy/target_watch.h"
#include "workcopy/working_copy.h"

namespace wick {
namespace {

constexpr std::string_view kStagePrefix = ".stage-";
// Staging directories of earlier versions, which switched the base copy
// alone.
constexpr std::string_view kOldStagePrefixes[] = {".base-old-", ".base-"};
// mkdtemp's six letters and digits.
constexpr std::size_t kStageSuffixLength = 6;

std::filesystem::path marker_dir(const std::filesystem::path& root) { return root / kMarkerDir; }
std::filesystem::path journal_path(const std::filesystem::path& root) { return root / kJournalRelative; }

bool exists_no_follow(const std::filesystem::path& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

bool is_stage_name(std::string_view name, std::string_view prefix) {
  if (name.size() != prefix.size() + kStageSuffixLength || !name.starts_with(prefix)) return false;
  for (char c : name.substr(prefix.size())) {
    if (!is_ascii_alnum(c)) return false;
  }
  return true;
}

// What follows the target's name in a temporary file's: "." + 12 letters or
// digits + ".tmp".
constexpr std::size_t kTemporaryTail = 1 + 12 + 4;

// The target a temporary file's name is made from: the name without the
// leading "." and the tail.
std::string_view temporary_target(std::string_view name) { return name.substr(1, name.size() - 1 - kTemporaryTail); }

// A temporary file of any target.
bool is_any_temporary(std::string_view name) {
  return name.size() >= 2 + kTemporaryTail && is_temporary_of(name, temporary_target(name));
}

// What a killed writer can leave in `.glimmerwick`, and nothing else.
bool is_leftover(std::string_view name, bool is_dir) {
  if (!is_dir) return is_any_temporary(name);
  if (is_stage_name(name, kStagePrefix)) return true;
  for (std::string_view prefix : kOldStagePrefixes) {
    if (is_stage_name(name, prefix)) return true;
  }
  return false;
}

// Asks the test hook before each step.
class StepGate {
 public:
  explicit StepGate(const UpdateStepHook& hook) : hook_(hook) {}

  Status pass(std::string_view step) {
    if (!hook_) return {};
    switch (hook_(step)) {
      case StepAction::Go:
        return {};
      case StepAction::Fail:
        return Error("failed before " + std::string(step));
      case StepAction::Stop:
        stopped_ = true;
        return Error("stopped before " + std::string(step));
    }
    return {};
  }
  bool stopped() const { return stopped_; }

 private:
  const UpdateStepHook& hook_;
  bool stopped_ = false;
};

// The staging directory of one update, removed again unless the journal
// took it over or the update was stopped as by a kill.
class UpdateStaging {
 public:
  static Result<UpdateStaging> create(const std::filesystem::path& marker, const StepGate& gate) {
    std::string pattern = (marker / (std::string(kStagePrefix) + "XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) return system_error(errno);
    return UpdateStaging(pattern, gate);
  }
  UpdateStaging(UpdateStaging&& other) noexcept
      : path_(std::move(other.path_)), gate_(other.gate_), released_(other.released_) {
    other.released_ = true;
  }
  UpdateStaging& operator=(UpdateStaging&&) = delete;
  ~UpdateStaging() {
    if (released_ || gate_.stopped()) return;
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }
  void release() { released_ = true; }

 private:
  UpdateStaging(std::filesystem::path path, const StepGate& gate) : path_(std::move(path)), gate_(gate) {}
  std::filesystem::path path_;
  const StepGate& gate_;
  bool released_ = false;
};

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

Status check_targets(const std::filesystem::path& root, const WorkingCopyUpdate& update) {
  WICK_TRY(refuse_links_below(root, kMarkerDir));
  if (update.base_tree) WICK_TRY(refuse_links_below(root, kBaseTreeRelative));
  if (update.base_info) WICK_TRY(refuse_links_below(root, kBaseInfoRelative));
  if (update.import_record) WICK_TRY(refuse_links_below(root, kImportRecordRelative));
  // Whatever lies at the place of the record of unchanged files is
  // replaced, never followed: `.glimmerwick` itself was checked above.
  for (const auto& [path, content] : update.files) WICK_TRY(check_target(root, path, update.files));
  return {};
}

// A new file, with the old target's permission bits when it has one.
Status write_staged(const std::filesystem::path& staged, std::string_view bytes,
                    const std::filesystem::path& replaced) {
  WICK_TRY(make_directories(staged.parent_path()));
  struct stat st;
  const bool keep_mode = ::stat(replaced.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  const int fd = ::open(staged.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, keep_mode ? 0600 : 0666);
  if (fd < 0) return system_error(errno);
  Status status;
  if (keep_mode && ::fchmod(fd, st.st_mode & 07777) != 0) status = system_error(errno);
  if (status) status = write_all_fd(fd, bytes);
  // Starts the write-out now, so that the data of all the files is on its
  // way while the next ones are written; the flush later only waits.
  if (status) ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE);
  if (::close(fd) != 0 && status) status = system_error(errno);
  return status;
}

// Waits until one file's data, whose write-out began as it was written,
// has reached the device. The device's cache is flushed once for all of
// them by the directory syncs that follow: the first one commits the file
// system's journal, which holds every staged file's size and blocks (as
// git's batch mode relies on); a flush per file would cost milliseconds
// each.
Status sync_file_data(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return system_error(errno);
  Status status;
  if (::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER) !=
      0) {
    status = system_error(errno);
  }
  ::close(fd);
  return status;
}

// The test hook's name of the sync of `path`: "sync {path below base}",
// "sync ." for `base` itself.
std::string sync_step(std::string_view prefix, const std::filesystem::path& base, const std::filesystem::path& path) {
  return std::string(prefix) + path.lexically_relative(base).generic_string();
}

// Every directory from the parent of each of `paths` up to `top`, the
// deepest first, each once.
std::vector<std::filesystem::path> directories_up_to(const std::filesystem::path& top,
                                                     const std::vector<std::filesystem::path>& paths) {
  std::set<std::filesystem::path> seen;
  for (const std::filesystem::path& path : paths) {
    for (std::filesystem::path dir = path.parent_path(); dir != top && dir != dir.parent_path();
         dir = dir.parent_path()) {
      if (!seen.insert(dir).second) break;
    }
  }
  std::vector<std::filesystem::path> dirs(seen.begin(), seen.end());
  // A name sorts after its parent's: the reverse order puts children first.
  std::reverse(dirs.begin(), dirs.end());
  return dirs;
}

// Makes durable what this update staged in `stage`, and nothing of other
// processes: the files' data (their write-out was started as each was
// written), then the directories that name them with fsync, the stage
// last. Each sync is announced to the hook as "sync staged {path in the
// stage}".
Status sync_staged(const std::filesystem::path& stage, const std::vector<std::filesystem::path>& files,
                   StepGate& gate) {
  constexpr std::string_view kStep = "sync staged ";
  for (const std::filesystem::path& file : files) {
    WICK_TRY(gate.pass(sync_step(kStep, stage, file)));
    WICK_TRY(with_writing_context(sync_file_data(file), file));
  }
  for (const std::filesystem::path& dir : directories_up_to(stage.parent_path(), files)) {
    WICK_TRY(gate.pass(sync_step(kStep, stage, dir)));
    sync_directory(dir);
  }
  WICK_TRY(gate.pass(sync_step(kStep, stage, stage)));
  sync_directory(stage);
  return {};
}

std::filesystem::path under(const std::filesystem::path& root, std::string_view spec_path) {
  return root / std::filesystem::path(std::string(spec_path));
}

// Stages the record of unchanged files and probes on it whether the file
// system's change time tells every change; where it does not, the record
// that says so takes its place.
Status stage_clean_files(const std::filesystem::path& staged, const CleanFilesWrite& record) {
  WICK_TRY(write_staged(staged, record.text, {}));
  const int fd = ::open(staged.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return system_error(errno);
  const bool kept = change_time_is_kept(fd, record.probe);
  ::close(fd);
  if (kept) return {};
  if (::unlink(staged.c_str()) != 0) return system_error(errno);
  return write_staged(staged, record.if_change_time_unkept, {});
}

// Writes everything the update puts in place into the staging directory.
Status stage_update(const std::filesystem::path& stage, const std::filesystem::path& root,
                    const WorkingCopyUpdate& update, StepGate& gate) {
  std::vector<std::filesystem::path> written;
  WICK_TRY(gate.pass("stage files"));
  for (const auto& [path, content] : update.files) {
    if (!content) continue;
    written.push_back(under(stage / "files", path));
    WICK_TRY(with_writing_context(write_staged(written.back(), *content, under(root, path)), written.back()));
  }
  if (update.base_tree) {
    WICK_TRY(gate.pass("stage base"));
    WICK_TRY(make_directories(stage / "base"));
    for (const auto& [path, bytes] : *update.base_tree) {
      written.push_back(under(stage / "base", path));
      WICK_TRY(with_writing_context(write_staged(written.back(), bytes, {}), written.back()));
    }
  }
  if (update.base_info) {
    WICK_TRY(gate.pass("stage base.json"));
    written.push_back(stage / "base.json");
    WICK_TRY(with_writing_context(write_staged(written.back(), base_info_text(*update.base_info), {}), written.back()));
  }
  if (update.import_record) {
    WICK_TRY(gate.pass("stage imports.json"));
    written.push_back(stage / "imports.json");
    WICK_TRY(with_writing_context(write_staged(written.back(), *update.import_record, {}), written.back()));
  }
  if (update.clean_files) {
    WICK_TRY(gate.pass("stage clean-files"));
    written.push_back(stage / "clean-files");
    WICK_TRY(with_writing_context(stage_clean_files(written.back(), *update.clean_files), written.back()));
  }
  // The whole staging directory, down to its entry in `.glimmerwick`, is
  // durable before the journal points at it.
  WICK_TRY(sync_staged(stage, written, gate));
  WICK_TRY(gate.pass("sync " + std::string(kMarkerDir)));
  sync_directory(marker_dir(root));
  return {};
}

// Moves a staged file over its target. A staged file that is gone was moved
// before the process that started the switch was killed.
Status install(const std::filesystem::path& staged, const std::filesystem::path& target) {
  struct stat st;
  if (::lstat(staged.c_str(), &st) != 0) {
    if (errno == ENOENT) return {};
    return system_error(errno);
  }
  WICK_TRY(make_directories(target.parent_path()));
  if (::rename(staged.c_str(), target.c_str()) == 0) return {};
  if (errno != EXDEV) return with_writing_context(Status(system_error(errno)), target);
  // The target lies on another file system mounted inside the working copy.
  WICK_ASSIGN(std::string bytes, read_regular_file(staged));
  WICK_TRY(replace_file_atomically(target, bytes, st.st_mode & 07777));
  if (::unlink(staged.c_str()) != 0) return system_error(errno);
  return {};
}

// Moves the staged record of unchanged files over whatever lies at its
// place: the record is a cache, and a directory there is no record.
Status install_clean_files(const std::filesystem::path& staged, const std::filesystem::path& target) {
  struct stat st;
  if (!exists_no_follow(staged) || ::lstat(target.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    return install(staged, target);
  }
  std::error_code ec;
  std::filesystem::remove_all(target, ec);
  if (ec) return with_writing_context(Status(Error(io_error_text(ec))), target);
  return install(staged, target);
}

// The base copy is switched by two renames, the old copy moved into the
// staging directory first, so that a repeat after a kill knows from what
// exists how far the switch got.
Status install_base(const std::filesystem::path& stage, const std::filesystem::path& marker) {
  const std::filesystem::path staged = stage / "base";
  const std::filesystem::path live = marker / "base";
  const std::filesystem::path old = stage / "old-base";
  if (!exists_no_follow(staged)) return {};
  std::error_code ec;
  if (exists_no_follow(live)) {
    std::filesystem::remove_all(old, ec);
    if (::rename(live.c_str(), old.c_str()) != 0) return system_error(errno);
  }
  if (::rename(staged.c_str(), live.c_str()) != 0) return system_error(errno);
  return {};
}

// Removes what writers of earlier versions, killed before their rename,
// left beside the files this update wrote: each directory listed once.
void remove_leftovers_of(const std::filesystem::path& root, const std::vector<std::string>& written) {
  std::map<std::filesystem::path, std::set<std::string>> by_dir;
  for (const std::string& path : written) {
    const std::filesystem::path target = under(root, path);
    by_dir[target.parent_path()].insert(target.filename().string());
  }
  for (const auto& [dir, names] : by_dir) {
    std::error_code ec;
    std::vector<std::filesystem::path> leftovers;
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
      const std::string name = it->path().filename().string();
      if (!is_any_temporary(name)) continue;
      std::error_code type_ec;
      if (names.contains(std::string(temporary_target(name))) && it->is_regular_file(type_ec) &&
          !it->is_symlink(type_ec)) {
        leftovers.push_back(it->path());
      }
    }
    for (const auto& leftover : leftovers) ::unlink(leftover.c_str());
  }
}

// True when the file at `target` holds the bytes of the staged file: a
// copy across file systems made before a kill, which left the staged file.
Result<bool> holds_staged(const std::filesystem::path& target, const std::filesystem::path& staged) {
  WICK_ASSIGN(TargetLook now, look_at_target(target));
  WICK_ASSIGN(TargetLook moved, look_at_target(staged));
  return now.kind == TargetLook::Kind::File && moved.kind == TargetLook::Kind::File && now.bytes == moved.bytes;
}

// Moves a file saved at `path` since the update was decided on aside, so
// that the switch neither replaces nor removes it unseen; true when one was
// moved. `staged` is the staged file of a target the switch writes.
Result<bool> keep_if_changed(const std::filesystem::path& root, const std::string& path, const UpdateJournal& journal,
                             const TargetWatch& watch, const std::filesystem::path* staged, KeptSaves& kept) {
  if (!watch.watches(path)) return false;
  WICK_ASSIGN(bool same, watch.unchanged(root, path));
  if (same) return false;
  if (staged) {
    WICK_ASSIGN(bool switched, holds_staged(under(root, path), *staged));
    if (switched) return false;
  }
  WICK_ASSIGN(std::optional<KeptSave> moved, keep_save_beside(root, path, journal.running));
  if (!moved) return false;
  kept.push_back(std::move(*moved));
  return true;
}

// The switch itself, from the journal alone; every step may have been made
// already by a process killed later. Gives the files kept beside targets.
Result<KeptSaves> finish_update(const std::filesystem::path& root, const UpdateJournal& journal, StepGate& gate,
                                const TargetWatch& watch) {
  const std::filesystem::path marker = marker_dir(root);
  const std::filesystem::path stage = marker / journal.stage;
  KeptSaves kept;
  for (const std::string& path : journal.remove) {
    WICK_TRY(gate.pass("remove " + path));
    WICK_ASSIGN(bool moved, keep_if_changed(root, path, journal, watch, nullptr, kept));
    if (!moved) WICK_TRY(remove_tree_file(root, path));
  }
  for (const std::string& path : journal.write) {
    WICK_TRY(gate.pass("write " + path));
    const std::filesystem::path staged = under(stage / "files", path);
    // A staged file that is gone was moved in already.
    if (exists_no_follow(staged)) WICK_TRY(keep_if_changed(root, path, journal, watch, &staged, kept));
    WICK_TRY(install(staged, under(root, path)));
  }
  remove_leftovers_of(root, journal.write);
  WICK_TRY(gate.pass("base"));
  WICK_TRY(install_base(stage, marker));
  WICK_TRY(gate.pass("base.json"));
  WICK_TRY(install(stage / "base.json", base_info_path(root)));
  if (exists_no_follow(stage / "imports.json")) {
    WICK_TRY(gate.pass("imports.json"));
    WICK_TRY(install(stage / "imports.json", root / kImportRecordRelative));
  }
  WICK_TRY(install_clean_files(stage / "clean-files", root / kCleanFilesRelative));
  WICK_TRY(gate.pass("finish"));
  // The renames are durable before the journal that would repeat them goes:
  // every directory on the way to a file written or removed, the root, and
  // `.glimmerwick` for the base copy and base.json.
  std::vector<std::filesystem::path> targets;
  for (const auto* list : {&journal.write, &journal.remove}) {
    for (const std::string& path : *list) targets.push_back(under(root, path));
  }
  for (const std::filesystem::path& dir : directories_up_to(root, targets)) {
    WICK_TRY(gate.pass(sync_step("sync switched ", root, dir)));
    sync_directory(dir);
  }
  WICK_TRY(gate.pass("sync switched ."));
  sync_directory(root);
  WICK_TRY(gate.pass("sync switched " + std::string(kMarkerDir)));
  sync_directory(marker);
  if (::unlink(journal_path(root).c_str()) != 0 && errno != ENOENT) return system_error(errno);
  sync_directory(marker);
  WICK_TRY(gate.pass("clean"));
  std::error_code ec;
  std::filesystem::remove_all(stage, ec);
  return kept;
}

// A new update's checks, made again on a journal's targets before anything
// is moved: `.glimmerwick` and the staging directory are directories of
// their own, and no symbolic link lies on the way to a file written or
// removed, nor to the staged file that is moved.
Status check_journal_targets(const std::filesystem::path& root, const UpdateJournal& journal) {
  WICK_TRY(refuse_links_below(root, std::string(kMarkerDir) + "/" + journal.stage));
  const std::filesystem::path stage = marker_dir(root) / journal.stage;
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

// A journal of a refresh of the record of unchanged files alone: work the
// operator never asked for.
bool is_record_refresh(const std::filesystem::path& stage, const UpdateJournal& journal) {
  if (journal.what != kCleanFilesRefresh || !journal.write.empty() || !journal.remove.empty()) return false;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(stage, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->path().filename() != "clean-files") return false;
  }
  return !ec;
}

// Removes staging directories and temporary files in `.glimmerwick`: the
// caller holds the exclusive lock, so no writer is using any of them.
void remove_marker_leftovers(const std::filesystem::path& root) {
  std::error_code ec;
  std::vector<std::filesystem::path> leftovers;
  for (std::filesystem::directory_iterator it(marker_dir(root), ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code type_ec;
    const bool is_dir = it->is_directory(type_ec) && !it->is_symlink(type_ec);
    const bool is_file = it->is_regular_file(type_ec) && !it->is_symlink(type_ec);
    if ((is_dir || is_file) && is_leftover(it->path().filename().string(), is_dir)) leftovers.push_back(it->path());
  }
  for (const auto& leftover : leftovers) std::filesystem::remove_all(leftover, ec);
}

// The members of a journal whose update checks its targets: what each
// held when the update was decided on (its digest, or null where no file
// was), and the command, which names the files kept beside targets.
void add_expectations(const UpdateJournal& journal, Json& text) {
  if (journal.expected.empty() && journal.running.empty()) return;
  Json expect = Json::object();
  for (const auto& [path, content] : journal.expected) {
    expect[path] = content.sha256 ? Json(*content.sha256) : Json(nullptr);
  }
  text["expect"] = std::move(expect);
  text["running"] = journal.running;
}

// A command's name as files kept beside targets take it: a few lower-case
// letters and hyphens.
bool is_command_word(std::string_view word) {
  constexpr std::size_t kLongestWord = 16;
  if (word.empty() || word.size() > kLongestWord || word.front() == '-') return false;
  return std::all_of(word.begin(), word.end(), [](char c) { return is_ascii_lower(c) || c == '-'; });
}

// Reads the members add_expectations writes, which journals of earlier
// versions lack; false when they are there but not as written: digests of
// the journal's own targets only.
bool read_expectations(const Json& value, UpdateJournal& journal) {
  const Json& expect = member_or_null(value, "expect");
  const Json& running = member_or_null(value, "running");
  if (expect.is_null() && running.is_null()) return true;
  if (!expect.is_object() || !running.is_string() || !is_command_word(running.get_ref<const std::string&>())) {
    return false;
  }
  journal.running = running.get<std::string>();
  const std::set<std::string> targets = [&] {
    std::set<std::string> paths(journal.write.begin(), journal.write.end());
    paths.insert(journal.remove.begin(), journal.remove.end());
    return paths;
  }();
  for (const auto& [path, digest] : expect.items()) {
    if (!targets.contains(path)) return false;
    if (digest.is_null()) {
      journal.expected[path] = ExpectedContent::absent();
    } else if (digest.is_string() && is_sha256_hex(digest.get_ref<const std::string&>())) {
      journal.expected[path] = ExpectedContent{digest.get<std::string>()};
    } else {
      return false;
    }
  }
  return true;
}

// What an operator can do about a journal no command can complete, which
// stops every command in the working copy: told after the reason.
Error journal_blocks(Error reason, const std::filesystem::path& root) {
  const std::string marker = marker_dir(root).string();
  return Error(
      std::move(reason).to_string() + "\nThis wickctl cannot complete the update the journal records, and " +
      "no command works in " + root.string() + " while it is there.\nInspect it, and any staging directory " + marker +
      "/" + std::string(kStagePrefix) +
      "*: an interrupted update keeps there what it had not yet moved into place. Each working file is "
      "whole, as it was before the update or as the update wrote it.\nTo clear it, move the journal and "
      "the staging directories out of " +
      marker +
      ". The base copy may then be the one from before or after the update, or none: compare with `wickctl status` "
      "and `wickctl diff`, or pull into a new directory with `wickctl spec pull DIR` and copy your changes "
      "there.");
}

// The journal of `root`, read and checked before anything is moved. A link
// in its place is refused as links on the way to any target are: what it
// leads to is no record of this working copy.
Result<UpdateJournal> journal_to_complete(const std::filesystem::path& root) {
  const std::filesystem::path path = journal_path(root);
  auto refused = [&](Error reason) { return journal_blocks(std::move(reason), root); };
  if (Status link = refuse_links_below(root, kJournalRelative); !link) {
    return refused(std::move(link).error().context("refusing the journal " + path.string()));
  }
  Result<std::string> text = with_reading_context(read_regular_file(path), path);
  if (!text) return refused(std::move(text).error());
  Result<UpdateJournal> journal = with_reading_context(parse_update_journal(*text), path);
  if (!journal) return refused(std::move(journal).error());
  Status safe = check_journal_targets(root, *journal);
  if (!safe) return refused(std::move(safe).error().context("refusing the journal " + path.string()));
  return journal;
}

}  // namespace

std::string update_journal_text(const UpdateJournal& journal) {
  Json text{{"remove", string_array(journal.remove)},
            {"stage", journal.stage},
            {"what", journal.what},
            {"write", string_array(journal.write)}};
  add_expectations(journal, text);
  return to_json_compact(text) + "\n";
}

Result<UpdateJournal> parse_update_journal(std::string_view text) {
  const std::optional<Json> value = parse_json(text);
  const Error damaged("not a journal of a working-copy update");
  if (!value || !value->is_object()) return damaged;
  UpdateJournal journal;
  const Json& what = member_or_null(*value, "what");
  const Json& stage = member_or_null(*value, "stage");
  if (!what.is_string() || !stage.is_string()) return damaged;
  journal.what = what.get<std::string>();
  journal.stage = stage.get<std::string>();
  // The text goes into a note on the terminal.
  for (unsigned char c : journal.what) {
    if (c < 0x20 || c == 0x7f) return damaged;
  }
  if (!is_valid_utf8(journal.what) || !is_stage_name(journal.stage, kStagePrefix)) return damaged;
  for (auto [key, list] : {std::pair{"write", &journal.write}, std::pair{"remove", &journal.remove}}) {
    const Json& items = member_or_null(*value, key);
    if (!items.is_array()) return damaged;
    for (const Json& item : items) {
      if (!item.is_string() || !is_valid_spec_path(item.get_ref<const std::string&>())) return damaged;
      list->push_back(item.get<std::string>());
    }
  }
  if (!read_expectations(*value, journal)) return damaged;
  return journal;
}

Result<KeptSaves> apply_working_copy_update(const std::filesystem::path& root, const WorkingCopyUpdate& update,
                                            const UpdateStepHook& hook) {
  // A switch still journaled would be lost with its journal.
  if (exists_no_follow(journal_path(root))) {
    return Error("an interrupted update of " + root.string() + " is not completed yet");
  }
  WICK_TRY(check_targets(root, update));
  UpdateJournal journal;
  journal.what = update.what;
  for (const auto& [path, content] : update.files) {
    (content ? journal.write : journal.remove).push_back(path);
    const auto expected = update.expected.find(path);
    if (expected != update.expected.end()) journal.expected.emplace(path, expected->second);
  }
  if (!journal.expected.empty()) journal.running = update.running.empty() ? "update" : update.running;
  // What the command decided on may have changed since it looked: found
  // now, nothing is written.
  WICK_ASSIGN(TargetWatch watch, TargetWatch::look(root, journal.expected, update.seen));
  if (!watch.changed_at_first_look().empty()) {
    return changed_while_running(watch.changed_at_first_look(), journal.running);
  }
  StepGate gate(hook);
  WICK_TRY(gate.pass("stage"));
  const std::filesystem::path marker = marker_dir(root);
  WICK_TRY(make_directories(marker));
  WICK_ASSIGN(UpdateStaging staging, UpdateStaging::create(marker, gate));
  WICK_TRY(stage_update(staging.path(), root, update, gate));
  if (!journal.expected.empty()) watch.probe_stamps_in(staging.path());

  journal.stage = staging.path().filename().string();
  WICK_TRY(gate.pass("journal"));
  // The last look before the update is committed, by stamps where they
  // tell; a save after it is kept beside its target.
  WICK_ASSIGN(std::vector<std::string> changed, watch.changed_now(root));
  if (!changed.empty()) return changed_while_running(changed, journal.running);
  WICK_TRY(replace_file_atomically(journal_path(root), update_journal_text(journal)));
  // From here on the journal owns the staging directory: a failure leaves
  // both for the next command to complete the switch with.
  staging.release();
  return finish_update(root, journal, gate, watch);
}

bool needs_settling(const std::filesystem::path& root) {
  if (exists_no_follow(journal_path(root))) return true;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(marker_dir(root), ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code type_ec;
    const bool is_dir = it->is_directory(type_ec) && !it->is_symlink(type_ec);
    if (is_leftover(it->path().filename().string(), is_dir)) return true;
  }
  return false;
}

Result<std::optional<std::string>> settle_working_copy(const std::filesystem::path& root) {
  std::optional<std::string> note;
  const std::filesystem::path path = journal_path(root);
  if (exists_no_follow(path)) {
    WICK_ASSIGN(UpdateJournal journal, journal_to_complete(root));
    const bool quiet = is_record_refresh(marker_dir(root) / journal.stage, journal);
    const UpdateStepHook no_hook;
    StepGate gate(no_hook);
    // Its first look was the killed writer's: every target is read again.
    Result<KeptSaves> finished = finish_update(root, journal, gate, TargetWatch::unlooked(journal.expected));
    if (!finished) return std::move(finished).error().context("completing the interrupted " + journal.what);
    if (!quiet || !finished->empty()) note = "note: completed an interrupted " + journal.what + " in " + root.string();
    for (const KeptSave& kept : *finished) *note += "\n" + kept_save_warning(kept);
  }
  remove_marker_leftovers(root);
  return note;
}

}  // namespace wick
