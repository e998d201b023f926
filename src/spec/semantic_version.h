// Semantic versions (MAJOR.MINOR.PATCH[-pre][+build]) and the version
// requirements of layers (">=8.10, <9", "^1.2", "~1.2.3", "1.*").
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"

namespace wick {

struct SemanticVersion {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::string pre;    // without the '-'; empty when none
  std::string build;  // without the '+'; empty when none

  friend bool operator==(const SemanticVersion&, const SemanticVersion&) = default;
};

// Exactly MAJOR.MINOR.PATCH with optional pre-release and build parts:
// numbers without leading zeros, no prefix, no surrounding blanks.
Result<SemanticVersion> parse_semantic_version(std::string_view text);

// "1.2.3-rc.1+b5".
std::string to_string(const SemanticVersion& version);

struct VersionComparator {
  enum class Op { Exact, Greater, GreaterEq, Less, LessEq, Tilde, Caret, Wildcard };
  Op op = Op::Caret;
  std::uint64_t major = 0;
  std::optional<std::uint64_t> minor;
  std::optional<std::uint64_t> patch;
  std::string pre;

  friend bool operator==(const VersionComparator&, const VersionComparator&) = default;
};

// Comma-separated comparators; "*" alone matches every version (no
// comparators).
struct VersionRequirement {
  std::vector<VersionComparator> comparators;

  friend bool operator==(const VersionRequirement&, const VersionRequirement&) = default;
};

Result<VersionRequirement> parse_version_requirement(std::string_view text);

}  // namespace wick
