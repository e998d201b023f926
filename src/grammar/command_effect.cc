/*
 * Maps each command effect to its fixed name.
 */
#include "grammar/command_effect.h"

#include <array>
#include <cstddef>

namespace wick {

std::string_view effect_name(CommandEffect effect) {
  // Indexed by the enumerator's value, so both must keep the same order.
  static constexpr std::array<std::string_view, 6> kNames = {"local-read",   "local-stage", "remote-read",
                                                             "remote-stage", "remote-run",  "remote-write"};
  return kNames[static_cast<std::size_t>(effect)];
}

}  // namespace wick
