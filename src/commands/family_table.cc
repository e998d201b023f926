#include "commands/family_table.h"

#include <array>

#include "commands/mib/mib_family.h"

namespace wick {
namespace {

// One row per top-level command of a family that is built in.
constexpr std::array kFamilies = {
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
