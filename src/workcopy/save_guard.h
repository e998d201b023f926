// What an update does with a target saved after the command decided what
// to write there. An editor takes no lock, so every writer chooses one of
// two guards, and there is no default: its targets are guarded by the
// look the command decided from (a save found before the update commits
// stops it with nothing written; one found after is kept beside its
// target, kept_save.h), or they are replaced whatever they hold, because
// replacing them is what the user asked for.
#pragma once

#include <string>

#include "workcopy/expected_content.h"

namespace wick {

class SaveGuard {
 public:
  // `running` is the command as its messages name it ("pull", "rebase",
  // "import"); `look` what the targets held when it decided, and where
  // its own look found them.
  static SaveGuard guarded_by(std::string running, LookedTargets look);
  static SaveGuard replaced_by_request();

  const std::string& running() const { return running_; }
  const ExpectedTargets& expected() const { return look_.expected; }
  const TargetSightings& seen() const { return look_.seen; }

 private:
  SaveGuard(std::string running, LookedTargets look);

  std::string running_;
  LookedTargets look_;
};

}  // namespace wick
