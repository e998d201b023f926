// What a file that an update replaces or removes held when the command
// decided to, and what it holds now. An editor takes no lock: a file saved
// between the decision and the switch would be lost, so the update compares
// the two again before it commits and before each file is switched
// (target_watch.h).
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/error.h"
#include "workcopy/change_time_probe.h"
#include "workcopy/file_stamp.h"
#include "workcopy/file_system.h"
#include "workcopy/spec_tree.h"

namespace wick {

struct ExpectedContent {
  // The SHA-256 (hex) of the bytes the decision was made on; nullopt when
  // no file was there.
  std::optional<std::string> sha256;

  static ExpectedContent absent() { return {}; }
  static ExpectedContent of(std::string_view bytes);
  // Of what no update decides on (TargetLook::Kind::Other): no digest has
  // this form, so nothing holds it, and whatever refuses such a target
  // first says why.
  static ExpectedContent matching_nothing() { return ExpectedContent{std::string()}; }

  bool operator==(const ExpectedContent&) const = default;
};

// By spec path.
using ExpectedTargets = std::map<std::string, ExpectedContent>;

// The looks a command made itself at the files it expects to find as they
// were: each file's stamp, taken before its bytes were read, and the file
// clock before the first look. The update's first look at such a file
// stands on that one instead of reading the file again (target_watch.h).
struct TargetSightings {
  std::int64_t looked_at_ns = 0;
  std::map<std::string, FileStamp> stamps;
};

// Expectations made from a look at the files themselves, and that look.
struct LookedTargets {
  ExpectedTargets expected;
  TargetSightings seen;
};

// What lies at a path now, looked at without following a link.
struct TargetLook {
  enum class Kind {
    Absent,
    File,
    // A link, a directory, a device, or a file past kWorkingCopyFileLimit:
    // nothing an update decided on.
    Other,
  };
  Kind kind = Kind::Absent;
  // A file's bytes.
  std::string bytes;
  // Of a file or anything else, taken before the bytes were read, so that
  // a write during the read moves it.
  FileStamp stamp;
};

// The stamp is taken by `calls.stat`, as the change time's probe takes
// its own (a test's stand-ins play other file systems); the file is opened
// on `fs`.
Result<TargetLook> look_at_target(const std::filesystem::path& file, FileSystem& fs, const ChangeTimeCalls& calls = {});

// The same through a descriptor open on `file` (left open), read from
// where it stands: it sees the file even after its name is gone.
Result<TargetLook> look_at_open_target(int fd, const std::filesystem::path& file, const ChangeTimeCalls& calls = {});

// True when `look` holds what was expected: no file where none was, a file
// of the very bytes where one was.
bool holds_expected(const ExpectedContent& expected, const TargetLook& look);

// What each path of `changes` held in `read`, the files a decision was made
// on as they were read (a path `read` lacks was absent).
ExpectedTargets expected_from_tree(const SpecTree& read, const Overlay& changes);

// What each of `paths` below `root` holds now, for a command that decides
// from files it reads after this: the update's own looks find any save
// between the two.
Result<LookedTargets> expect_as_now(const std::filesystem::path& root, const std::vector<std::string>& paths,
                                    FileSystem& fs);

// The cause of an update's refusal for targets found changed before it
// committed, for a command to say what its user meets next.
class TargetsChanged : public ErrorCause {
 public:
  TargetsChanged(std::vector<std::string> paths, std::string running)
      : paths_(std::move(paths)), running_(std::move(running)) {}
  std::string message() const override;
  const std::vector<std::string>& paths() const { return paths_; }

 private:
  std::vector<std::string> paths_;
  std::string running_;
};

// The refusal of an update that found `paths` changed before it committed:
// "{paths} changed while the {running} ran; nothing was written; run it
// again".
Error changed_while_running(const std::vector<std::string>& paths, std::string_view running);

}  // namespace wick
