// An update's targets watched from its first look at them to their switch:
// each must still hold what the command decided on (expected_content.h).
// The first look reads every target, but one the command itself has just
// read to make its expectation; later looks compare its stamp with the
// first one's and read the bytes again only where the stamp moved or
// cannot be trusted to tell every write.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/error.h"
#include "workcopy/change_time_trust.h"
#include "workcopy/expected_content.h"
#include "workcopy/file_stamp.h"
#include "workcopy/file_system.h"

namespace wick {

class TargetWatch {
 public:
  // Looks at each target of `expected` below `root` now, its stamp before
  // its bytes. A target that `seen` has a stamp of is not read: the look
  // its expectation was made from stands for this one. Stamps are taken
  // by `calls`, the calls the change time is probed with (a test's
  // stand-ins play other file systems); the files are opened on `fs`.
  static Result<TargetWatch> look(const std::filesystem::path& root, const ExpectedTargets& expected, FileSystem& fs,
                                  const TargetSightings& seen = {}, ChangeTimeCalls calls = {});

  // A watch without a first look, as a later command has it from the
  // journal: every look reads the bytes.
  static TargetWatch unlooked(const ExpectedTargets& expected, FileSystem& fs);

  // The targets the first look found holding something else, path order.
  const std::vector<std::string>& changed_at_first_look() const { return changed_; }

  // Lets a file's stamp stand for its bytes on the device whose change
  // time `trust` finds telling every change.
  void trust_stamps(ChangeTimeTrust& trust);

  bool watches(const std::string& path) const { return targets_.contains(path); }

  // True when the target still holds what was expected, or is not watched.
  Result<bool> unchanged(const std::filesystem::path& root, const std::string& path) const;

  // Every watched target that changed, path order.
  Result<std::vector<std::string>> changed_now(const std::filesystem::path& root) const;

 private:
  struct Watched {
    ExpectedContent expected;
    // The first look's, of a file found as expected.
    std::optional<FileStamp> stamp;
  };

  bool stamp_tells(const FileStamp& first, const FileStamp& now) const;

  std::map<std::string, Watched> targets_;
  std::vector<std::string> changed_;
  // The file clock before the first look, or before the sightings it
  // stands on: a file written at that time or later may be written again
  // within the same tick of the clock, leaving the same stamp.
  std::int64_t looked_at_ns_ = 0;
  // The file system whose change time was found to tell every change.
  std::optional<std::uint64_t> trusted_device_;
  ChangeTimeCalls calls_;
  FileSystem* fs_ = nullptr;
};

}  // namespace wick
