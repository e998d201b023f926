#include "core/spec_kind.h"

#include <string>

#include "core/enum_names.h"
#include "core/unicode.h"

namespace wick {
namespace {

constexpr std::array<std::string_view, 12> kNames = {"Layer",    "Route",     "Secret",        "Journey",
                                                     "Usage",    "Workload",  "RolloutPolicy", "ApprovalPolicy",
                                                     "Settings", "Placement", "Template",      "Targets"};

}  // namespace

std::string_view fmt_spec_kind(SpecKind kind) { return kNames[static_cast<std::size_t>(kind)]; }

Result<SpecKind> parse_spec_kind(std::string_view text) {
  if (auto index = index_of_name(kNames, text)) return static_cast<SpecKind>(*index);
  // The text comes from a file or a reply: quoted, so that no control byte
  // or escape sequence reaches the terminal raw.
  return Error("unknown SpecKind " + quoted(text));
}

}  // namespace wick
