#include "workcopy/update_mounts.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <optional>
#include <set>
#include <utility>

#include "workcopy/file_access.h"
#include "workcopy/mount_identity.h"
#include "workcopy/working_copy.h"

namespace wick {
namespace {

// The name a probe's link asks for, which nothing holds: the kernel
// refuses a name that is taken before it looks at the mounts.
constexpr std::string_view kMountProbeName = ".glimmerwick.mount-probe";

// Whether a link of the directory `from` to a name in the directory `into`
// answers EXDEV: the kernel refuses a link across mounts before anything
// else it asks of what is linked, and no file system links a directory
// (EPERM), so the answer tells the mounts apart and makes nothing. The
// trailing "/" has the kernel refuse a file put at `from` meanwhile
// (ENOTDIR) rather than link it; were a link made all the same, it goes
// at once.
bool link_crosses_mount(FileSystem& fs, const std::filesystem::path& from, const std::filesystem::path& into) {
  const std::filesystem::path probe = into / kMountProbeName;
  const int answer = fs.link(from / "", probe);
  if (answer == 0) fs.unlink(probe);
  return answer == EXDEV;
}

// In the staging directory: the record of the directories probed, one a
// line, each written before its probe; and the file a probe links, or
// renames where the file system links nothing.
constexpr std::string_view kProbeRecordName = "mount-probes";
constexpr std::string_view kProbeFileName = "mount-probe";

// The name a probe takes in a directory: hidden from every listing of spec
// files, and the update's own.
std::string probe_name(std::string_view stage) { return std::string(kMarkerDir) + std::string(stage) + ".probe"; }

// Asks the kernel whether the switch's renames and links reach from the
// update's staging directory into a directory: by a link of a file of the
// stage (or its rename, where the file system links nothing) to a name of
// the update's own there, undone at once. Each
// directory is asked once, and recorded before it is asked, so that a
// kill between the probe and its undoing leaves a name that the removal
// of the stage finds.
class MountProbe {
 public:
  MountProbe(FileSystem& fs, const std::filesystem::path& root, std::string_view stage)
      : fs_(fs), root_(root), stage_(stage), dir_(root / kMarkerDir / stage) {}
  MountProbe(const MountProbe&) = delete;
  MountProbe& operator=(const MountProbe&) = delete;
  ~MountProbe() {
    if (record_fd_ < 0) return;
    ::close(record_fd_);
    if (undone_) {
      fs_.unlink(dir_ / kProbeFileName);
      fs_.unlink(dir_ / kProbeRecordName);
    }
  }

  // True where the kernel answers EXDEV; false where the probe reached
  // `dir`, and where nothing could be asked.
  bool crosses(const std::filesystem::path& dir) {
    auto [at, added] = answers_.try_emplace(dir, false);
    if (added) at->second = ask(dir);
    return at->second;
  }

 private:
  bool ask(const std::filesystem::path& dir) {
    const std::string relative = dir.lexically_relative(root_).generic_string();
    if (stage_.empty() || relative.empty() || relative.find('\n') != std::string::npos || !start_record()) {
      return false;
    }
    const std::string line = relative + "\n";
    if (::write(record_fd_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return false;
    const std::filesystem::path probed = dir_ / kProbeFileName;
    const std::filesystem::path probe = dir / probe_name(stage_);
    int answer = fs_.link(probed, probe);
    if (answer == 0) {
      undone_ = fs_.unlink(probe) == 0 && undone_;
      return false;
    }
    if (answer == EXDEV) return true;
    if (answer == EEXIST) return false;
    // A file system that links nothing: the switch renames, and so does
    // the probe.
    answer = fs_.rename(probed, probe, RenameMode::Replacing);
    if (answer == 0) {
      undone_ = fs_.rename(probe, probed, RenameMode::Replacing) == 0 && undone_;
      return false;
    }
    return answer == EXDEV;
  }

  // The record and the file probed made, what an earlier probe in the
  // stage left removed first. The file probed is none that this process
  // holds open, which a FUSE file system would keep under a hidden name.
  bool start_record() {
    if (record_fd_ >= 0) return true;
    if (tried_) return false;
    tried_ = true;
    remove_mount_probes(fs_, root_, stage_);
    int fd = -1;
    if (fs_.open(dir_ / kProbeFileName, O_WRONLY | O_CREAT | O_NOFOLLOW, 0600, fd) != 0) return false;
    ::close(fd);
    return fs_.open(dir_ / kProbeRecordName, O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW, 0600, record_fd_) == 0;
  }

  FileSystem& fs_;
  const std::filesystem::path& root_;
  std::string stage_;
  std::filesystem::path dir_;
  int record_fd_ = -1;
  bool tried_ = false;
  // Whether every probe made was undone.
  bool undone_ = true;
  std::map<std::filesystem::path, bool> answers_;
};

// Where the update's stages for the targets in a directory of the working
// copy at `root` lie, its staging directory in `.glimmerwick` `stage`.
class MountStages {
 public:
  MountStages(FileSystem& fs, const std::filesystem::path& root, std::string_view stage)
      : fs_(fs), root_(root), marker_(seen_on_mount(fs, root / kMarkerDir)), probe_(fs, root, stage) {}

  // The directory of the stage of the targets in `dir`, a directory below
  // the root: the uppermost directory on its way that lies on its mount,
  // up to one right below the root (so that, where `.glimmerwick` is a
  // mount of its own, each directory there on another file system is
  // one). None where `dir` lies on the mount of `.glimmerwick`.
  std::optional<std::filesystem::path> stage_dir(const SeenPath& dir) {
    if (!marker_ || dir.path == root_ || with_marker(dir)) return std::nullopt;
    SeenPath top = dir;
    while (top.path.parent_path() != root_) {
      std::optional<SeenPath> above = seen_on_mount(fs_, top.path.parent_path());
      if (!above || !one_mount(*above, top) || with_marker(*above)) break;
      top = std::move(*above);
    }
    return top.path;
  }

  // Whether `a` and `b` lie on one mount, as far as the kernel's numbers
  // tell. Where it numbers no mount, two directories of one device are
  // told apart by a probe, as the renames of the update would.
  bool one_mount(const SeenPath& a, const SeenPath& b) {
    if (a.identity.device != b.identity.device) return false;
    if (a.identity.id && b.identity.id) return *a.identity.id == *b.identity.id;
    // A link, or a file in a directory's place, lies where it is.
    if (!a.is_directory || !b.is_directory) return true;
    return !link_crosses_mount(fs_, a.path, b.path);
  }

 private:
  // Whether the switch's renames reach `dir` from the stage: the numbers
  // tell where they differ; where they do not, the kernel's answer to a
  // probe does.
  bool with_marker(const SeenPath& dir) { return one_mount(dir, *marker_) && !probe_.crosses(dir.path); }

  FileSystem& fs_;
  const std::filesystem::path& root_;
  std::optional<SeenPath> marker_;
  MountProbe probe_;
};

// The directory a new file at `target` goes into, or the nearest one above
// it that exists, up to `root`. Empty where something else lies on the
// way, which the update's checks refuse.
std::filesystem::path nearest_directory(FileSystem& fs, const std::filesystem::path& root,
                                        const std::filesystem::path& target) {
  std::filesystem::path dir = target.parent_path();
  for (;;) {
    struct stat st;
    const int found = fs.lstat(dir, st);
    if (found == 0) return S_ISDIR(st.st_mode) ? dir : std::filesystem::path();
    if (found != ENOENT || dir == root) return {};
    dir = dir.parent_path();
  }
}

// Whether the listed `dir` is where the stage of its targets lies.
bool in_place(MountStages& stages, const SeenPath& dir) { return stages.stage_dir(dir) == dir.path; }

}  // namespace

bool is_mount_in_place(FileSystem& fs, const std::filesystem::path& root, std::string_view stage,
                       const std::string& mount) {
  MountStages stages(fs, root, stage);
  const std::optional<SeenPath> dir = seen_on_mount(fs, root / mount);
  return dir && in_place(stages, *dir);
}

std::vector<std::string> mounts_of_targets(FileSystem& fs, const std::filesystem::path& root, std::string_view stage,
                                           const std::vector<std::string>& targets) {
  MountStages stages(fs, root, stage);
  // Many targets share a directory: each is asked of once.
  std::map<std::filesystem::path, std::optional<std::filesystem::path>> stage_dirs;
  std::set<std::string> mounts;
  for (const std::string& target : targets) {
    const std::filesystem::path dir = nearest_directory(fs, root, root / target);
    if (dir.empty() || dir == root) continue;
    auto [at, added] = stage_dirs.try_emplace(dir);
    if (added) {
      const std::optional<SeenPath> own = seen_on_mount(fs, dir);
      if (own) at->second = stages.stage_dir(*own);
    }
    if (at->second) mounts.insert(at->second->lexically_relative(root).generic_string());
  }
  return {mounts.begin(), mounts.end()};
}

Status make_mount_stages(FileSystem& fs, const std::filesystem::path& root, const UpdateJournal& journal) {
  if (journal.mounts.empty()) return {};
  WICK_TRY(fs.replace_file(root / left_on_mounts_journal_relative(journal.stage), update_journal_text(journal)));
  for (const std::string& mount : journal.mounts) {
    const std::string relative = mount_stage_relative(mount, journal.stage);
    WICK_TRY(refuse_links_below(root, relative, fs));
    WICK_TRY(make_directories(root / relative, fs));
    fs.sync_directory(root / mount);
  }
  return {};
}

Status check_listed_mounts(FileSystem& fs, const std::filesystem::path& root, const UpdateJournal& journal) {
  if (journal.mounts.empty()) return {};
  MountStages stages(fs, root, journal.stage);
  for (const std::string& mount : journal.mounts) {
    const std::filesystem::path dir = root / mount;
    const std::filesystem::path stage = root / mount_stage_relative(mount, journal.stage);
    const std::optional<SeenPath> at_mount = seen_on_mount(fs, dir);
    std::optional<SeenPath> at_stage;
    std::string wrong;
    if (!at_mount) {
      wrong = " is not there";
    } else if (!in_place(stages, *at_mount)) {
      wrong = " is not a mount";
    } else if (!(at_stage = seen_on_mount(fs, stage)) || !stages.one_mount(*at_stage, *at_mount)) {
      wrong = " is not the mount the update's staging directory " + stage.filename().string() + " lies on";
    }
    if (wrong.empty()) continue;
    return Error(dir.string() + wrong + ": the interrupted " + journal.what +
                 " switches files there through a staging directory on the file system mounted there; mount it "
                 "again where it was");
  }
  return {};
}

Result<UpdateJournal> with_mounts_seen(FileSystem& fs, const std::filesystem::path& root, UpdateJournal journal) {
  std::set<std::string> mounts(journal.mounts.begin(), journal.mounts.end());
  const std::size_t listed = mounts.size();
  for (std::string& found : mounts_of_targets(fs, root, journal.stage, journal_targets(journal)))
    mounts.insert(std::move(found));
  if (mounts.size() == listed) return journal;
  journal.mounts.assign(mounts.begin(), mounts.end());
  WICK_TRY(make_mount_stages(fs, root, journal));
  WICK_TRY(write_update_journal(root, journal, fs));
  return journal;
}

void remove_mount_probes(FileSystem& fs, const std::filesystem::path& root, std::string_view stage) {
  const std::filesystem::path record = root / kMarkerDir / stage / kProbeRecordName;
  Result<std::string> probed = read_regular_file(record, fs);
  if (!probed) return;
  const std::string name = probe_name(stage);
  for (std::string_view rest = *probed; !rest.empty();) {
    const std::size_t end = std::min(rest.find('\n'), rest.size());
    const std::filesystem::path dir(rest.substr(0, end));
    rest.remove_prefix(std::min(end + 1, rest.size()));
    // Only a directory below the root, reached by no link.
    const std::filesystem::path normal = dir.lexically_normal();
    if (dir.empty() || dir.is_absolute() || normal.empty() || *normal.begin() == ".." ||
        !refuse_links_below(root, normal.generic_string(), fs)) {
      continue;
    }
    const std::filesystem::path probe = root / normal / name;
    struct stat st;
    if (fs.lstat(probe, st) == 0 && S_ISREG(st.st_mode)) fs.unlink(probe);
  }
  fs.unlink(root / kMarkerDir / stage / kProbeFileName);
  fs.unlink(record);
}

const std::string* mount_of(const UpdateJournal& journal, const std::string& path) {
  const std::string* deepest = nullptr;
  for (const std::string& mount : journal.mounts) {
    if (path.size() > mount.size() + 1 && path.starts_with(mount) && path[mount.size()] == '/') deepest = &mount;
  }
  return deepest;
}

std::string mount_stage_relative(const std::string& mount, std::string_view stage) {
  return mount + "/" + std::string(kMarkerDir) + std::string(stage);
}

}  // namespace wick
