// The staging directory of one update, `.glimmerwick/.stage-XXXXXX`: every
// file the update puts in place is written there first and made durable
// before the journal names it.
#pragma once

#include <filesystem>

#include "core/error.h"
#include "workcopy/change_time_trust.h"
#include "workcopy/file_system.h"
#include "workcopy/update_request.h"
#include "workcopy/update_steps.h"

namespace wick {

// Removed again on destruction unless the journal took it over or the
// update was stopped as by a kill.
class UpdateStaging {
 public:
  static Result<UpdateStaging> create(const std::filesystem::path& marker, const StepGate& gate, FileSystem& fs);
  UpdateStaging(UpdateStaging&& other) noexcept;
  UpdateStaging& operator=(UpdateStaging&&) = delete;
  ~UpdateStaging();

  const std::filesystem::path& path() const { return path_; }
  // The journal owns the directory from now on.
  void release() { released_ = true; }

 private:
  UpdateStaging(std::filesystem::path path, const StepGate& gate, FileSystem& fs);

  std::filesystem::path path_;
  const StepGate& gate_;
  FileSystem* fs_;
  bool released_ = false;
};

// Writes everything `update` puts in place into `stage`, working files
// under `files/` with the permission bits of the files they replace, and
// makes it durable down to the stage's entry in `.glimmerwick`. The
// record of unchanged files takes the form `trust` allows.
Status stage_update(const std::filesystem::path& stage, const std::filesystem::path& root,
                    const WorkingCopyUpdate& update, StepGate& gate, ChangeTimeTrust& trust, FileSystem& fs);

}  // namespace wick
