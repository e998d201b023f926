#include "workcopy/target_switch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/fd_closer.h"
#include "core/fd_read.h"
#include "core/file_context.h"
#include "core/io_error.h"
#include "workcopy/expected_content.h"
#include "workcopy/file_access.h"
#include "workcopy/kept_save_record.h"
#include "workcopy/spec_tree_files.h"
#include "workcopy/target_install.h"
#include "workcopy/update_mounts.h"

namespace wick {
namespace {

// Saves at one target while the switch puts its file in, each kept beside,
// before the switch gives up on it: far more than any editor makes.
constexpr int kMostSavesMeanwhile = 100;

bool same_file(FileSystem& fs, const std::filesystem::path& a, const std::filesystem::path& b) {
  struct stat sa;
  struct stat sb;
  return fs.lstat(a, sa) == 0 && fs.lstat(b, sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// The stage on the mount `path` lies on, where it has one.
const MountStage* mount_stage_of(const SwitchContext& at, const std::string& path) {
  const std::string* mount = mount_of(at.journal, path);
  if (mount == nullptr) return nullptr;
  for (const MountStage& stage : at.mounts) {
    if (stage.mount == *mount) return &stage;
  }
  return nullptr;
}

// The stage the files of `path` go through, on the target's file system.
const std::filesystem::path& stage_of(const SwitchContext& at, const std::string& path) {
  const MountStage* mount = mount_stage_of(at, path);
  return mount ? mount->dir : at.stage;
}

// What the file system `path` lies on can do.
const FileSystemAbilities& can_of(const SwitchContext& at, const std::string& path) {
  const MountStage* mount = mount_stage_of(at, path);
  return mount ? mount->can : at.can;
}

std::filesystem::path staged_path(const SwitchContext& at, const std::string& path) {
  return stage_of(at, path) / "files" / path;
}

// The staged file's second name, which tells a repeat of the exchange
// whether it was made.
std::filesystem::path second_name(const SwitchContext& at, const std::string& path) {
  return stage_of(at, path) / "linked" / path;
}

// Carries the staged file of a target on a mount into the stage there,
// whole and durable, before anything of the target is switched; the staged
// file in `.glimmerwick` goes only then, so that a repeat after a kill
// carries it again while it is there.
Status carry_to_mount(SwitchContext& at, const std::string& path) {
  const MountStage* mount = mount_stage_of(at, path);
  if (mount == nullptr) return {};
  const std::filesystem::path from = at.stage / "files" / path;
  struct stat st;
  if (const int found = at.fs.lstat(from, st); found != 0) {
    return found == ENOENT ? Status() : reading_error(system_error(found), from);
  }
  WICK_TRY(at.gate.pass("carry " + path));
  const std::filesystem::path to = mount->dir / "files" / path;
  WICK_TRY(make_directories(to.parent_path(), at.fs));
  WICK_ASSIGN(std::string bytes, with_reading_context(read_regular_file(from, at.fs), from));
  WICK_TRY(at.fs.replace_file(to, bytes, st.st_mode & 07777));
  at.fs.sync_directory(to.parent_path());
  if (const int error = at.fs.unlink(from); error != 0) return writing_error(system_error(error), from);
  return {};
}

// True when the file at `target` holds the bytes of the file `moved` was
// taken at: a copy across file systems made before a kill, which left the
// staged file.
Result<bool> holds_staged(SwitchContext& at, const std::filesystem::path& target, const TargetLook& moved) {
  WICK_ASSIGN(TargetLook now, look_at_target(target, at.fs));
  return now.kind == TargetLook::Kind::File && moved.kind == TargetLook::Kind::File && now.bytes == moved.bytes;
}

// Records a file about to be kept, before it moves, so that a kill or a
// failure anywhere from there leaves it named for the command that
// completes the update.
BeforeKeeping record_first(SwitchContext& at) {
  return [&at](const KeptSave& save) -> Status {
    // The record lies in `.glimmerwick`.
    WICK_TRY(record_kept_save(at.root, save, at.journal.stage, at.fs, at.can));
    return at.gate.pass("keep " + save.path);
  };
}

void add_kept(SwitchContext& at, std::optional<KeptSave> moved) {
  if (moved) at.kept.push_back(std::move(*moved));
}

// A file saved at `path` after the switch took the target away: kept
// beside as it is.
Status keep_if_saved(SwitchContext& at, const std::string& path) {
  WICK_ASSIGN(std::optional<KeptSave> moved,
              keep_save_beside(at.root, path, at.journal.running, at.fs, can_of(at, path), record_first(at)));
  add_kept(at, std::move(moved));
  return {};
}

// Moves a file saved at `path` since the update was decided on aside, so
// that the switch neither replaces nor removes it unseen; true when one was
// moved. `staged` is the staged file of a target the switch writes. The
// way of a target that can be neither exchanged nor taken into the stage:
// one on another file system, or one no save is guarded against.
Result<bool> keep_if_changed(SwitchContext& at, const std::string& path, const std::filesystem::path* staged) {
  if (!at.watch.watches(path)) return false;
  WICK_ASSIGN(bool same, at.watch.unchanged(at.root, path));
  if (same) return false;
  if (staged) {
    WICK_ASSIGN(TargetLook moved, look_at_target(*staged, at.fs));
    WICK_ASSIGN(bool switched, holds_staged(at, at.root / path, moved));
    if (switched) return false;
  }
  WICK_ASSIGN(std::optional<KeptSave> moved,
              keep_save_beside(at.root, path, at.journal.running, at.fs, can_of(at, path), record_first(at)));
  if (!moved) return false;
  at.kept.push_back(std::move(*moved));
  return true;
}

// True when `look`, taken at a file the switch took away from the target
// `path`, holds a save the update would lose: it no longer holds what the
// update was decided on.
Result<bool> taken_is_loss(SwitchContext& at, const std::string& path, const ExpectedContent& expected,
                           const TargetLook& look) {
  if (look.kind == TargetLook::Kind::Absent || holds_expected(expected, look)) return false;
  // The very bytes the target holds now are no loss: a copy of the staged
  // file that a switch across file systems, killed, left in place.
  WICK_ASSIGN(bool in_place, holds_staged(at, at.root / path, look));
  return !in_place;
}

// Moves what was taken from `path` beside the target instead of letting it
// go with the stage.
Status keep_taken(SwitchContext& at, const std::string& path) {
  WICK_ASSIGN(std::optional<KeptSave> moved,
              keep_taken_save_beside(at.root, path, taken_path(at, path), at.journal.running, at.fs, can_of(at, path),
                                     record_first(at)));
  add_kept(at, std::move(moved));
  return {};
}

enum class Take { Done, TakenBefore, OtherFileSystem };

// Moves the file at `path` into the stage by a rename that replaces
// nothing. TakenBefore where a file lies in the stage already, taken by a
// process killed since; a target that is not there (removed meanwhile)
// leaves nothing to take.
Result<Take> take_into_stage(SwitchContext& at, const std::string& path) {
  const std::filesystem::path target = at.root / path;
  const std::filesystem::path taken = taken_path(at, path);
  struct stat st;
  if (const int found = at.fs.lstat(target, st); found != 0) {
    if (found == ENOENT || found == ENOTDIR) return Take::Done;
    return reading_error(system_error(found), target);
  }
  if (!S_ISREG(st.st_mode)) return Error(target.string() + " is not a regular file");
  WICK_TRY(make_directories(taken.parent_path(), at.fs));
  switch (const int moved = rename_without_replacing(at.fs, can_of(at, path), target, taken)) {
    case 0:
    case ENOENT:
      return Take::Done;
    case EXDEV:
      return Take::OtherFileSystem;
    case EEXIST:
      return Take::TakenBefore;
    default:
      return writing_error(system_error(moved), target);
  }
}

enum class Switched { Done, OtherFileSystem };

// Puts the staged file of `path` in once the target was taken into the
// stage: by a link where the file system makes them, which fails where a
// file was saved at the target meanwhile (kept beside, and the link made
// again), and only then loses its staged name; else by a rename that
// replaces nothing, or one that looks first. Then what was taken is looked
// at in the stage.
Result<Switched> put_in(SwitchContext& at, const std::string& path) {
  const std::filesystem::path staged = staged_path(at, path);
  const std::filesystem::path target = at.root / path;
  WICK_TRY(at.gate.pass("put in " + path));
  const FileSystemAbilities& can = can_of(at, path);
  WICK_TRY(make_directories(target.parent_path(), at.fs));
  for (int saved_meanwhile = 0;; ++saved_meanwhile) {
    const int put =
        can.link ? at.fs.link(staged, target) : rename_without_replacing(at.fs, can, staged, target, &at.looked_first);
    if (put == 0) break;
    if (put == EXDEV) return Switched::OtherFileSystem;
    if (put != EEXIST || saved_meanwhile == kMostSavesMeanwhile) return writing_error(system_error(put), target);
    WICK_TRY(keep_if_saved(at, path));
  }
  if (can.link) {
    WICK_TRY(at.gate.pass("unstage " + path));
    if (const int error = at.fs.unlink(staged); error != 0) return writing_error(system_error(error), staged);
  }
  // Looked at once the new file is in, as after the exchange: what was
  // taken stays named in the stage meanwhile.
  WICK_TRY(keep_taken_if_changed(at, path));
  return Switched::Done;
}

// The target taken into the stage by a plain rename, as a removal takes
// it; then the staged file put in.
Result<Switched> take_then_put_in(SwitchContext& at, const std::string& path) {
  WICK_ASSIGN(const Take took, take_into_stage(at, path));
  if (took == Take::OtherFileSystem) return Switched::OtherFileSystem;
  // Taken already by a process killed since: the file at the target was
  // saved after that.
  if (took == Take::TakenBefore) WICK_TRY(keep_if_saved(at, path));
  return put_in(at, path);
}

// Exchanges the staged file with the target, so that whatever the target
// holds at that moment, saved however late, is taken into the stage and
// not replaced unseen; a target that is not there gets the staged file
// without replacing one made meanwhile. A second name of the staged file,
// linked before the exchange, tells a repeat after a kill whether the
// exchange was made: the staged name then holds the file taken away.
Result<Switched> exchange_in(SwitchContext& at, const std::string& path) {
  const std::filesystem::path staged = staged_path(at, path);
  const std::filesystem::path second = second_name(at, path);
  const std::filesystem::path target = at.root / path;
  const std::filesystem::path taken = taken_path(at, path);
  const FileSystemAbilities& can = can_of(at, path);
  WICK_TRY(make_directories(second.parent_path(), at.fs));
  if (const int error = at.fs.link(staged, second); error != 0) return writing_error(system_error(error), second);
  WICK_TRY(make_directories(target.parent_path(), at.fs));
  bool exchanged = false;
  for (int saved_meanwhile = 0;; ++saved_meanwhile) {
    int answer = at.fs.rename(staged, target, RenameMode::Exchanging);
    if (answer == 0) {
      exchanged = true;
      break;
    }
    if (answer == ENOENT) {
      // No target: the staged file goes in, unless a file was made there
      // meanwhile, which is exchanged then.
      answer = rename_without_replacing(at.fs, can, staged, target, &at.looked_first);
      if (answer == 0) break;
      if (answer == EEXIST && saved_meanwhile < kMostSavesMeanwhile) continue;
    }
    if (answer == EXDEV) {
      at.fs.unlink(second);
      return Switched::OtherFileSystem;
    }
    return writing_error(system_error(answer), target);
  }
  if (exchanged) {
    WICK_TRY(at.gate.pass("exchanged " + path));
    WICK_TRY(make_directories(taken.parent_path(), at.fs));
    if (const int error = rename_without_replacing(at.fs, can, staged, taken); error != 0) {
      return writing_error(system_error(error), taken);
    }
  }
  at.fs.unlink(second);
  if (exchanged) WICK_TRY(keep_taken_if_changed(at, path));
  return Switched::Done;
}

// How far a command killed on the way got with the target `path`, by what
// the stage holds for it, whatever way that command switched.
enum class Resumed {
  // Nothing was done yet.
  NotStarted,
  // The new file is in.
  Done,
  // The target was taken into the stage; the new file is not in yet.
  Taken,
};

Result<Resumed> resume(SwitchContext& at, const std::string& path) {
  const std::filesystem::path staged = staged_path(at, path);
  const std::filesystem::path second = second_name(at, path);
  const std::filesystem::path target = at.root / path;
  if (!exists_no_follow(staged, at.fs)) {
    // Moved in already, by a rename or an exchange.
    at.fs.unlink(second);
    return Resumed::Done;
  }
  if (exists_no_follow(second, at.fs)) {
    if (same_file(at.fs, staged, second)) {
      // The exchange was not made.
      at.fs.unlink(second);
    } else {
      // Exchanged: the staged name holds what was taken from the target.
      const std::filesystem::path taken = taken_path(at, path);
      WICK_TRY(make_directories(taken.parent_path(), at.fs));
      if (const int error = rename_without_replacing(at.fs, can_of(at, path), staged, taken); error != 0) {
        return writing_error(system_error(error), taken);
      }
      at.fs.unlink(second);
      WICK_TRY(keep_taken_if_changed(at, path));
      return Resumed::Done;
    }
  }
  // Put in by a link whose staged name outlived a kill: the two names are
  // one file.
  if (same_file(at.fs, staged, target)) {
    if (const int error = at.fs.unlink(staged); error != 0) return writing_error(system_error(error), staged);
    WICK_TRY(keep_taken_if_changed(at, path));
    return Resumed::Done;
  }
  if (exists_no_follow(taken_path(at, path), at.fs)) return Resumed::Taken;
  return Resumed::NotStarted;
}

// Copies the whole of the file open at `from` into a new file `to`, made
// durable: a file whose name is gone can be kept only by its bytes.
Status copy_open_file(FileSystem& fs, int from, const std::filesystem::path& to, mode_t mode) {
  int out = -1;
  if (const int error = fs.open(to, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600, out); error != 0) {
    return writing_error(system_error(error), to);
  }
  Status copied = [&]() -> Status {
    if (::lseek(from, 0, SEEK_SET) < 0) return system_error(errno);
    std::vector<char> buffer(std::size_t{1} << 16);
    for (;;) {
      WICK_ASSIGN(const std::size_t n, read_up_to(from, buffer.data(), buffer.size()));
      if (n == 0) break;
      WICK_TRY(write_all_fd(out, std::string_view(buffer.data(), n)));
    }
    if (::fchmod(out, mode) != 0 || ::fsync(out) != 0) return system_error(errno);
    return {};
  }();
  ::close(out);
  if (copied) return {};
  fs.unlink(to);
  return writing_error(std::move(copied).error(), to);
}

// A target the switch reaches by no rename from its stage: a save between
// the look at it and its copy or removal is lost unseen, which the command
// says.
void note_copied_across(SwitchContext& at, const std::string& path) {
  if (at.copied_across.empty()) at.copied_across = path;
}

}  // namespace

SwitchWay switch_way(const FileSystemAbilities& can) {
  // The exchange needs the second name that tells a repeat whether it was
  // made.
  if (can.exchange && can.link) return SwitchWay::Exchange;
  if (can.link) return SwitchWay::TakeThenLink;
  if (can.no_replace) return SwitchWay::TakeThenRename;
  return SwitchWay::TakeThenRenameLookingFirst;
}

Status open_mount_stages(SwitchContext& at, bool make) {
  at.mounts.clear();
  for (const std::string& mount : at.journal.mounts) {
    const std::string relative = mount_stage_relative(mount, at.journal.stage);
    WICK_TRY(refuse_links_below(at.root, relative, at.fs));
    const std::filesystem::path dir = at.root / relative;
    if (make) {
      WICK_TRY(make_directories(dir, at.fs));
    } else if (!exists_no_follow(dir, at.fs)) {
      continue;
    }
    WICK_TRY(refuse_unless_kind(dir, S_IFDIR, at.fs));
    at.mounts.push_back(MountStage{mount, dir, probe_abilities(at.fs, dir)});
  }
  return {};
}

std::filesystem::path taken_path(const SwitchContext& at, const std::string& path) {
  return stage_of(at, path) / "taken" / path;
}

Status keep_taken_if_changed(SwitchContext& at, const std::string& path) {
  const auto expected = at.journal.expected.find(path);
  if (expected == at.journal.expected.end()) return {};
  WICK_ASSIGN(TargetLook look, look_at_target(taken_path(at, path), at.fs));
  WICK_ASSIGN(bool loss, taken_is_loss(at, path, expected->second, look));
  return loss ? keep_taken(at, path) : Status();
}

Status switch_written_target(SwitchContext& at, const std::string& path) {
  WICK_TRY(carry_to_mount(at, path));
  WICK_ASSIGN(const Resumed resumed, resume(at, path));
  if (resumed == Resumed::Done) return {};
  Switched switched = Switched::OtherFileSystem;
  if (resumed == Resumed::Taken) {
    // Taken by a command killed since: a file at the target was saved
    // after that.
    WICK_TRY(keep_if_saved(at, path));
    WICK_ASSIGN(switched, put_in(at, path));
  } else if (switch_way(can_of(at, path)) == SwitchWay::Exchange) {
    WICK_ASSIGN(switched, exchange_in(at, path));
  } else if (at.watch.watches(path)) {
    WICK_ASSIGN(switched, take_then_put_in(at, path));
  }
  if (switched == Switched::Done) return {};
  // A target on another file system than the stage, or one no save is
  // guarded against: moved in over whatever lies there, after a look.
  const std::filesystem::path staged = staged_path(at, path);
  // A staged file that is gone was moved in already.
  if (exists_no_follow(staged, at.fs)) WICK_TRY(keep_if_changed(at, path, &staged));
  bool copied = false;
  WICK_TRY(install_staged(at.fs, staged, at.root / path, &copied));
  if (copied) note_copied_across(at, path);
  return {};
}

Status switch_removed_target(SwitchContext& at, const std::string& path) {
  WICK_TRY(refuse_links_below(at.root, path, at.fs));
  // A file at the taken place already was taken by a process killed since:
  // looked at as taken; a file at the target then was saved after the
  // removal, and stays.
  WICK_ASSIGN(const Take took, take_into_stage(at, path));
  if (took == Take::OtherFileSystem) {
    note_copied_across(at, path);
    WICK_ASSIGN(bool moved, keep_if_changed(at, path, nullptr));
    if (!moved) WICK_TRY(remove_tree_file(at.root, path, at.fs));
    return {};
  }
  WICK_TRY(keep_taken_if_changed(at, path));
  remove_empty_parents(at.root, path, at.fs);
  return {};
}

Status release_taken(SwitchContext& at, const std::string& path) {
  const auto expected = at.journal.expected.find(path);
  if (expected == at.journal.expected.end()) return {};
  const std::filesystem::path taken = taken_path(at, path);
  int fd = -1;
  if (const int error = at.fs.open(taken, O_RDONLY | O_NONBLOCK | O_NOFOLLOW, 0, fd); error != 0) {
    return error == ENOENT ? Status() : reading_error(system_error(error), taken);
  }
  const FdCloser closer{fd};
  WICK_TRY(at.gate.pass("release " + path));
  WICK_ASSIGN(TargetLook look, look_at_open_target(fd, taken));
  WICK_ASSIGN(bool loss, taken_is_loss(at, path, expected->second, look));
  // Changed already: kept beside by its name, as every earlier look keeps it.
  if (loss) return keep_taken(at, path);
  struct stat st;
  if (::fstat(fd, &st) != 0 || at.fs.unlink(taken) != 0) return keep_taken_if_changed(at, path);
  // Nothing of the working copy names the file from here: a kill now takes
  // with it what was written into it since the look above.
  WICK_TRY(at.gate.pass("read released " + path));
  if (::lseek(fd, 0, SEEK_SET) < 0) return reading_error(system_error(errno), taken);
  WICK_ASSIGN(look, look_at_open_target(fd, taken));
  WICK_ASSIGN(loss, taken_is_loss(at, path, expected->second, look));
  if (!loss) return {};
  // Written again under its name in the stage, whatever its size, then
  // kept beside as the earlier looks keep it.
  Status copied = copy_open_file(at.fs, fd, taken, st.st_mode & 07777);
  if (!copied) {
    return std::move(copied).error().context(path + " was written to as the " + at.journal.running +
                                             " removed the file it took away, and what was written is lost");
  }
  return keep_taken(at, path);
}

}  // namespace wick
