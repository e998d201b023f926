#include "workcopy/update_switch.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "core/atomic_file.h"
#include "core/fd_closer.h"
#include "core/fd_read.h"
#include "core/file_context.h"
#include "core/io_error.h"
#include "workcopy/clean_file_record.h"
#include "workcopy/expected_content.h"
#include "workcopy/file_access.h"
#include "workcopy/import_record.h"
#include "workcopy/kept_save_record.h"
#include "workcopy/spec_tree_files.h"
#include "workcopy/update_leftovers.h"
#include "workcopy/working_copy.h"

namespace wick {
namespace {

// Moves a staged file over its target. A staged file that is gone was moved
// before the process that started the switch was killed.
Status install(const std::filesystem::path& staged, const std::filesystem::path& target) {
  struct stat st;
  if (::lstat(staged.c_str(), &st) != 0) {
    if (errno == ENOENT) return {};
    return reading_error(system_error(errno), staged);
  }
  WICK_TRY(make_directories(target.parent_path()));
  if (::rename(staged.c_str(), target.c_str()) == 0) return {};
  if (errno != EXDEV) return writing_error(system_error(errno), target);
  // The target lies on another file system mounted inside the working copy.
  WICK_ASSIGN(std::string bytes, with_reading_context(read_regular_file(staged), staged));
  WICK_TRY(replace_file_atomically(target, bytes, st.st_mode & 07777));
  if (::unlink(staged.c_str()) != 0) return writing_error(system_error(errno), staged);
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
    if (::rename(live.c_str(), old.c_str()) != 0) return writing_error(system_error(errno), old);
  }
  if (::rename(staged.c_str(), live.c_str()) != 0) return writing_error(system_error(errno), live);
  return {};
}

// True when the file at `target` holds the bytes of the file at `staged`:
// a copy across file systems made before a kill, which left the staged
// file.
// `moved` is the look already taken at the staged file.
Result<bool> holds_staged(const std::filesystem::path& target, const TargetLook& moved) {
  WICK_ASSIGN(TargetLook now, look_at_target(target));
  return now.kind == TargetLook::Kind::File && moved.kind == TargetLook::Kind::File && now.bytes == moved.bytes;
}

Result<bool> holds_staged(const std::filesystem::path& target, const std::filesystem::path& staged) {
  WICK_ASSIGN(TargetLook moved, look_at_target(staged));
  return holds_staged(target, moved);
}

// Records a file about to be kept, before it moves, so that a kill or a
// failure anywhere from there leaves it named for the command that
// completes the update.
BeforeKeeping record_first(const std::filesystem::path& root, const UpdateJournal& journal, StepGate& gate) {
  return [&root, &journal, &gate](const KeptSave& save) -> Status {
    WICK_TRY(record_kept_save(root, save, journal.stage));
    return gate.pass("keep " + save.path);
  };
}

// Moves a file saved at `path` since the update was decided on aside, so
// that the switch neither replaces nor removes it unseen; true when one was
// moved. `staged` is the staged file of a target the switch writes. The
// way of a target that can be neither exchanged nor taken into the stage:
// one on another file system, or one no save is guarded against.
Result<bool> keep_if_changed(const std::filesystem::path& root, const std::string& path, const UpdateJournal& journal,
                             const TargetWatch& watch, const std::filesystem::path* staged, StepGate& gate,
                             KeptSaves& kept) {
  if (!watch.watches(path)) return false;
  WICK_ASSIGN(bool same, watch.unchanged(root, path));
  if (same) return false;
  if (staged) {
    WICK_ASSIGN(bool switched, holds_staged(root / path, *staged));
    if (switched) return false;
  }
  WICK_ASSIGN(std::optional<KeptSave> moved,
              keep_save_beside(root, path, journal.running, record_first(root, journal, gate)));
  if (!moved) return false;
  kept.push_back(std::move(*moved));
  return true;
}

// Where the switch puts what it took away from a target, in the staging
// directory: looked at there, and again before the stage goes.
std::filesystem::path taken_path(const std::filesystem::path& stage, const std::string& path) {
  return stage / "taken" / path;
}

// True when `look`, taken at a file the switch took away from the target
// `path`, holds a save the update would lose: it no longer holds what the
// update was decided on.
Result<bool> taken_is_loss(const std::filesystem::path& root, const std::string& path, const ExpectedContent& expected,
                           const TargetLook& look) {
  if (look.kind == TargetLook::Kind::Absent || holds_expected(expected, look)) return false;
  // The very bytes the target holds now are no loss: a copy of the staged
  // file that a switch across file systems, killed, left in place.
  WICK_ASSIGN(bool in_place, holds_staged(root / path, look));
  return !in_place;
}

// Moves the file at `taken` beside the target instead of letting it go
// with the stage.
Status keep_taken(const std::filesystem::path& root, const std::string& path, const std::filesystem::path& taken,
                  const UpdateJournal& journal, StepGate& gate, KeptSaves& kept) {
  WICK_ASSIGN(std::optional<KeptSave> moved,
              keep_taken_save_beside(root, path, taken, journal.running, record_first(root, journal, gate)));
  if (moved) kept.push_back(std::move(*moved));
  return {};
}

Status keep_taken_if_changed(const std::filesystem::path& root, const std::string& path,
                             const std::filesystem::path& taken, const UpdateJournal& journal, StepGate& gate,
                             KeptSaves& kept) {
  const auto expected = journal.expected.find(path);
  if (expected == journal.expected.end()) return {};
  WICK_ASSIGN(TargetLook look, look_at_target(taken));
  WICK_ASSIGN(bool loss, taken_is_loss(root, path, expected->second, look));
  return loss ? keep_taken(root, path, taken, journal, gate, kept) : Status();
}

// A file saved at `path` after the switch took the target away: kept
// beside as it is.
Status keep_if_saved(const std::filesystem::path& root, const std::string& path, const UpdateJournal& journal,
                     StepGate& gate, KeptSaves& kept) {
  WICK_ASSIGN(std::optional<KeptSave> moved,
              keep_save_beside(root, path, journal.running, record_first(root, journal, gate)));
  if (moved) kept.push_back(std::move(*moved));
  return {};
}

// Saves at one target while the switch puts its file in, each kept beside,
// before the switch gives up on it: far more than any editor makes.
constexpr int kMostSavesMeanwhile = 100;

bool same_file(const std::filesystem::path& a, const std::filesystem::path& b) {
  struct stat sa;
  struct stat sb;
  return ::lstat(a.c_str(), &sa) == 0 && ::lstat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

bool lacks_exchange(int error) { return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == EXDEV; }

// How far a way of switching a target got: made, or refused for want of
// the exchange, of link too, or of the target's file system being the
// stage's.
enum class Switched { Done, WithoutExchange, WithoutLink, Unsupported };

// Exchanges the staged file with the target, so that whatever the target
// holds at that moment, saved however late, is taken into the stage and
// not replaced unseen; a target that is not there gets the staged file
// without replacing one made meanwhile. A second name of the staged file,
// linked before the exchange, tells a repeat after a kill whether the
// exchange was made: the staged name then holds the file taken away.
Result<Switched> exchange_in(const std::filesystem::path& root, const std::string& path,
                             const std::filesystem::path& stage, const UpdateJournal& journal, StepGate& gate,
                             KeptSaves& kept) {
  const std::filesystem::path staged = stage / "files" / path;
  const std::filesystem::path second = stage / "linked" / path;
  const std::filesystem::path target = root / path;
  const std::filesystem::path taken = taken_path(stage, path);
  bool exchanged = false;
  if (exists_no_follow(second)) {
    if (!exists_no_follow(staged)) {
      ::unlink(second.c_str());
      return Switched::Done;
    }
    exchanged = !same_file(staged, second);
  } else {
    if (!exists_no_follow(staged)) return Switched::Done;
    WICK_TRY(make_directories(second.parent_path()));
    if (::link(staged.c_str(), second.c_str()) != 0) return Switched::WithoutLink;
  }
  WICK_TRY(make_directories(target.parent_path()));
  while (!exchanged) {
    if (::renameat2(AT_FDCWD, staged.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0) {
      exchanged = true;
      break;
    }
    if (errno == ENOENT) {
      // No target: the staged file goes in, unless a file was made there
      // meanwhile, which is exchanged then.
      if (::renameat2(AT_FDCWD, staged.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) break;
      if (errno == EEXIST) continue;
    }
    if (lacks_exchange(errno)) {
      ::unlink(second.c_str());
      return Switched::WithoutExchange;
    }
    return writing_error(system_error(errno), target);
  }
  if (exchanged) {
    WICK_TRY(make_directories(taken.parent_path()));
    if (::rename(staged.c_str(), taken.c_str()) != 0) return writing_error(system_error(errno), taken);
  }
  ::unlink(second.c_str());
  if (exchanged) WICK_TRY(keep_taken_if_changed(root, path, taken, journal, gate, kept));
  return Switched::Done;
}

enum class Take { Done, TakenBefore, OtherFileSystem };

// Moves the file at `target` to `taken` in the stage by a rename that
// replaces nothing. TakenBefore where a file lies at `taken` already, taken
// by a process killed since; a target that is not there (removed
// meanwhile) leaves nothing to take.
Result<Take> take_into_stage(const std::filesystem::path& target, const std::filesystem::path& taken) {
  struct stat st;
  if (::lstat(target.c_str(), &st) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return Take::Done;
    return reading_error(system_error(errno), target);
  }
  if (!S_ISREG(st.st_mode)) return Error(target.string() + " is not a regular file");
  WICK_TRY(make_directories(taken.parent_path()));
  if (rename_no_replace(target, taken) == 0) return Take::Done;
  if (errno == EXDEV) return Take::OtherFileSystem;
  if (errno == EEXIST) return Take::TakenBefore;
  if (errno == ENOENT) return Take::Done;
  return writing_error(system_error(errno), target);
}

// Takes the target of a removal into the stage and looks at it there, so
// that a file saved at it however late is not unlinked unseen. A file at
// the target after a repeat found one taken already was saved after the
// removal, and stays.
Result<Switched> take_away(const std::filesystem::path& root, const std::string& path,
                           const std::filesystem::path& stage, const UpdateJournal& journal, StepGate& gate,
                           KeptSaves& kept) {
  WICK_TRY(refuse_links_below(root, path));
  const std::filesystem::path taken = taken_path(stage, path);
  // A file at the taken place already was taken by a process killed since:
  // looked at as taken.
  WICK_ASSIGN(const Take took, take_into_stage(root / path, taken));
  if (took == Take::OtherFileSystem) return Switched::Unsupported;
  WICK_TRY(keep_taken_if_changed(root, path, taken, journal, gate, kept));
  remove_empty_parents(root, path);
  return Switched::Done;
}

// The switch of a target where the file system cannot exchange two files:
// the target is taken into the stage by a plain rename, as a removal takes
// it; then the staged file goes in by `link`, which fails where a file was
// saved at the target meanwhile (kept beside, and the link made again),
// and only then loses its staged name; then what was taken is looked at
// in the stage. Where the file system cannot link either, a rename that
// replaces nothing stands in for the link; where it cannot refuse to
// replace, that rename looks first whether a file lies at the target, and
// a file saved there between that look and the rename is replaced unseen:
// `checked_first` is set then. Unsupported for a target on another file
// system than the stage.
Result<Switched> take_then_put_in(const std::filesystem::path& root, const std::string& path,
                                  const std::filesystem::path& stage, const UpdateJournal& journal, bool can_link,
                                  StepGate& gate, KeptSaves& kept, bool& checked_first) {
  const std::filesystem::path staged = stage / "files" / path;
  const std::filesystem::path target = root / path;
  const std::filesystem::path taken = taken_path(stage, path);
  // Put in before a kill: by a rename, or by a link the staged name outlived.
  if (!exists_no_follow(staged)) return Switched::Done;
  if (same_file(staged, target)) {
    if (::unlink(staged.c_str()) != 0) return writing_error(system_error(errno), staged);
    return Switched::Done;
  }
  WICK_ASSIGN(const Take took, take_into_stage(target, taken));
  if (took == Take::OtherFileSystem) return Switched::Unsupported;
  // Taken already by a process killed since: the file at the target was
  // saved after that.
  if (took == Take::TakenBefore) WICK_TRY(keep_if_saved(root, path, journal, gate, kept));
  WICK_TRY(gate.pass("put in " + path));
  WICK_TRY(make_directories(target.parent_path()));
  for (int saved_meanwhile = 0;; ++saved_meanwhile) {
    const int put =
        can_link ? ::link(staged.c_str(), target.c_str()) : rename_no_replace(staged, target, &checked_first);
    if (put == 0) break;
    if (errno == EXDEV) return Switched::Unsupported;
    if (errno != EEXIST || saved_meanwhile == kMostSavesMeanwhile) return writing_error(system_error(errno), target);
    WICK_TRY(keep_if_saved(root, path, journal, gate, kept));
  }
  if (can_link && ::unlink(staged.c_str()) != 0) return writing_error(system_error(errno), staged);
  // Looked at once the new file is in, as after the exchange: what was
  // taken stays named in the stage meanwhile.
  WICK_TRY(keep_taken_if_changed(root, path, taken, journal, gate, kept));
  return Switched::Done;
}

// The last look at every file the switch took away, just before they go
// with the stage: a write through a descriptor opened before the switch
// lands in the file taken away.
Status look_at_taken_again(const std::filesystem::path& root, const UpdateJournal& journal,
                           const std::filesystem::path& stage, StepGate& gate, KeptSaves& kept) {
  for (const std::string& path : journal_targets(journal)) {
    WICK_TRY(keep_taken_if_changed(root, path, taken_path(stage, path), journal, gate, kept));
  }
  return {};
}

// Copies the whole of the file open at `from` into a new file `to`, made
// durable: a file whose name is gone can be kept only by its bytes.
Status copy_open_file(int from, const std::filesystem::path& to, mode_t mode) {
  const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (out < 0) return writing_error(system_error(errno), to);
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
  ::unlink(to.c_str());
  return writing_error(std::move(copied).error(), to);
}

// The last look at a file the switch took away, as it goes: looked at
// through a descriptor, its name removed, then read again through the same
// descriptor, so that a write through a descriptor an editor opened before
// the switch is kept beside the target whenever it landed before the name
// went. A write after that reaches no file of the working copy.
Status release_taken(const std::filesystem::path& root, const std::string& path, const std::filesystem::path& taken,
                     const UpdateJournal& journal, StepGate& gate, KeptSaves& kept) {
  const auto expected = journal.expected.find(path);
  if (expected == journal.expected.end()) return {};
  const int fd = ::open(taken.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
  if (fd < 0) return errno == ENOENT ? Status() : reading_error(system_error(errno), taken);
  const FdCloser closer{fd};
  WICK_TRY(gate.pass("release " + path));
  WICK_ASSIGN(TargetLook look, look_at_open_target(fd, taken));
  WICK_ASSIGN(bool loss, taken_is_loss(root, path, expected->second, look));
  // Changed already: kept beside by its name, as every earlier look keeps it.
  if (loss) return keep_taken(root, path, taken, journal, gate, kept);
  struct stat st;
  if (::fstat(fd, &st) != 0 || ::unlink(taken.c_str()) != 0) {
    return keep_taken_if_changed(root, path, taken, journal, gate, kept);
  }
  // Nothing names the file from here: a kill now takes with it what was
  // written into it since the look above.
  WICK_TRY(gate.pass("read released " + path));
  if (::lseek(fd, 0, SEEK_SET) < 0) return reading_error(system_error(errno), taken);
  WICK_ASSIGN(look, look_at_open_target(fd, taken));
  WICK_ASSIGN(loss, taken_is_loss(root, path, expected->second, look));
  if (!loss) return {};
  // Written again under its name in the stage, whatever its size, then
  // kept beside as the earlier looks keep it.
  Status copied = copy_open_file(fd, taken, st.st_mode & 07777);
  if (!copied) {
    return std::move(copied).error().context(path + " was written to as the " + journal.running +
                                             " removed the file it took away, and what was written is lost");
  }
  return keep_taken(root, path, taken, journal, gate, kept);
}

Status release_taken_files(const std::filesystem::path& root, const UpdateJournal& journal,
                           const std::filesystem::path& stage, StepGate& gate, KeptSaves& kept) {
  for (const std::string& path : journal_targets(journal)) {
    WICK_TRY(release_taken(root, path, taken_path(stage, path), journal, gate, kept));
  }
  return {};
}

// The renames are durable before the journal that would repeat them goes:
// every directory on the way to a file written or removed, the root, and
// `.glimmerwick` for the base copy and base.json.
Status sync_switched(const std::filesystem::path& root, const UpdateJournal& journal, StepGate& gate) {
  std::vector<std::filesystem::path> targets;
  for (const std::string& path : journal_targets(journal)) targets.push_back(root / path);
  for (const std::filesystem::path& dir : directories_up_to(root, targets)) {
    WICK_TRY(gate.pass(sync_step("sync switched ", root, dir)));
    sync_directory(dir);
  }
  WICK_TRY(gate.pass("sync switched ."));
  sync_directory(root);
  WICK_TRY(gate.pass("sync switched " + std::string(kMarkerDir)));
  sync_directory(root / kMarkerDir);
  return {};
}

}  // namespace

std::string without_link_warning(const std::filesystem::path& root, std::string_view running) {
  return "warning: " + root.string() +
         " is on a file system that can neither link files nor rename one without replacing another: the " +
         std::string(running) +
         " put new files in with a rename that looks first, and a file saved there at that very moment is replaced "
         "unseen; if you saved a file there while the " +
         std::string(running) + " ran, check that it still holds what you saved";
}

Result<KeptSaves> switch_update(const std::filesystem::path& root, const UpdateJournal& journal, StepGate& gate,
                                const TargetWatch& watch, const NoteSink& warn) {
  const std::filesystem::path marker = root / kMarkerDir;
  const std::filesystem::path stage = marker / journal.stage;
  KeptSaves kept;
  bool checked_first = false;
  bool warned = false;
  for (const std::string& path : journal.remove) {
    WICK_TRY(gate.pass("remove " + path));
    WICK_TRY(gate.pass("switch " + path));
    WICK_ASSIGN(Switched taken, take_away(root, path, stage, journal, gate, kept));
    if (taken == Switched::Done) continue;
    WICK_ASSIGN(bool moved, keep_if_changed(root, path, journal, watch, nullptr, gate, kept));
    if (!moved) WICK_TRY(remove_tree_file(root, path));
  }
  for (const std::string& path : journal.write) {
    WICK_TRY(gate.pass("write " + path));
    WICK_TRY(gate.pass("switch " + path));
    WICK_ASSIGN(Switched exchanged, exchange_in(root, path, stage, journal, gate, kept));
    if (exchanged == Switched::Done) continue;
    if (watch.watches(path)) {
      WICK_ASSIGN(Switched put, take_then_put_in(root, path, stage, journal, exchanged != Switched::WithoutLink, gate,
                                                 kept, checked_first));
      // Told once, as it happens: the operator may want another file system.
      if (checked_first && !warned && warn) warn(without_link_warning(root, journal.running));
      warned = warned || checked_first;
      if (put == Switched::Done) continue;
    }
    const std::filesystem::path staged = stage / "files" / path;
    // A staged file that is gone was moved in already.
    if (exists_no_follow(staged)) WICK_TRY(keep_if_changed(root, path, journal, watch, &staged, gate, kept));
    WICK_TRY(install(staged, root / path));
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
  WICK_TRY(sync_switched(root, journal, gate));
  WICK_TRY(gate.pass("look again"));
  WICK_TRY(look_at_taken_again(root, journal, stage, gate, kept));
  // The update is made. The journal waits in the stage until every file
  // taken away has had its last look, so that a command killed before
  // then leaves the rest to the next one (release_switched_update).
  WICK_TRY(set_journal_aside(root, journal));
  WICK_TRY(gate.pass("clean"));
  // Once more as each goes with the stage: the journal's move waits for
  // the device, and a write may land meanwhile.
  WICK_TRY(release_taken_files(root, journal, stage, gate, kept));
  std::error_code ec;
  std::filesystem::remove_all(stage, ec);
  return kept;
}

bool awaits_release(const std::filesystem::path& root, std::string_view stage) {
  return is_regular_file_no_follow(root / set_aside_journal_relative(stage));
}

Result<KeptSaves> release_switched_update(const std::filesystem::path& root, const UpdateJournal& journal,
                                          StepGate& gate) {
  const std::filesystem::path stage_dir = root / kMarkerDir / journal.stage;
  KeptSaves kept;
  WICK_TRY(release_taken_files(root, journal, stage_dir, gate, kept));
  std::error_code ec;
  std::filesystem::remove_all(stage_dir, ec);
  return kept;
}

}  // namespace wick
