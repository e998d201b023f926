#include "commands/family_table.h"

#include <array>

#include "commands/mib/mib_family.h"
#include "commands/spec/spec_family.h"

namespace wick {
namespace {

// One row per top-level command of a family that is built in.
constexpr std::array kFamilies = {
    CommandFamily{TopCommand::Spec, augment_spec_command, spec_command_from_matches, run_spec},
    CommandFamily{TopCommand::Status, augment_status_args, status_args_from_matches, run_status_command},
    CommandFamily{TopCommand::Diff, augment_diff_args, diff_args_from_matches, run_diff_command},
    CommandFamily{TopCommand::Log, augment_log_args, log_args_from_matches, run_log_command},
    CommandFamily{TopCommand::Restore, augment_restore_args, restore_args_from_matches, run_restore_command},
    CommandFamily{TopCommand::Rebase, augment_rebase_args, rebase_args_from_matches, run_rebase_command},
    CommandFamily{TopCommand::Mib, augment_mib_args, mib_args_from_matches, run_mib},
};

}  // namespace

const CommandFamily* find_family(TopCommand command) {
  for (const CommandFamily& family : kFamilies) {
    if (family.command == command) return &family;
  }
  return nullptr;
}

}  // namespace wick
