// An environment made of the variables a test names, or of none, for the code
// that reads its variables through a lookup.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>

#include "core/env_lookup.h"

namespace wick {

// The lookup of an environment in which no variable is set.
inline std::optional<std::string> no_variables(const char*) { return std::nullopt; }

inline EnvLookup variables(std::map<std::string, std::string> set) {
  return [set = std::move(set)](const char* name) -> std::optional<std::string> {
    const auto found = set.find(name);
    if (found == set.end()) return std::nullopt;
    return found->second;
  };
}

}  // namespace wick
