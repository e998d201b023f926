#include "cli/family_hooks.h"

#include <utility>
#include <vector>

namespace wick {

const FamilyGrammar* family_grammar(TopCommand command) {
  // One row per command family: {TopCommand::Hosts, {augment_hosts_args, read_hosts}}.
  static const std::vector<std::pair<TopCommand, FamilyGrammar>> families = {};
  for (const auto& [which, family] : families) {
    if (which == command) return &family;
  }
  return nullptr;
}

}  // namespace wick
