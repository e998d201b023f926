#include "cli/family_hooks.h"

#include <utility>
#include <vector>

#include "cli/mib_args.h"

namespace wick {

const FamilyGrammar* family_grammar(TopCommand command) {
  // One row per command family: {TopCommand::Hosts, {augment_hosts_args, read_hosts}}.
  static const std::vector<std::pair<TopCommand, FamilyGrammar>> families = {
      {TopCommand::Mib, {augment_mib_args, mib_args_from_matches}},
  };
  for (const auto& [which, family] : families) {
    if (which == command) return &family;
  }
  return nullptr;
}

}  // namespace wick
