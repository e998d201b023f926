// The kinds of object in the spec tree.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "core/error.h"

namespace wick {

enum class SpecKind : std::uint8_t {
  Layer,
  Route,
  Secret,
  Journey,
  Usage,
  Workload,
  RolloutPolicy,
  ApprovalPolicy,
  Settings,
  Placement,
  Template,
  Targets,
};

inline constexpr std::array<SpecKind, 12> kSpecKinds = {
    SpecKind::Layer,    SpecKind::Route,     SpecKind::Secret,        SpecKind::Journey,
    SpecKind::Usage,    SpecKind::Workload,  SpecKind::RolloutPolicy, SpecKind::ApprovalPolicy,
    SpecKind::Settings, SpecKind::Placement, SpecKind::Template,      SpecKind::Targets};

// The kind's name, written as the enumerator is (Layer, RolloutPolicy, ...).
std::string_view fmt_spec_kind(SpecKind kind);

// The kind of exactly that name; fails with "unknown SpecKind {text}", the
// text in quoted form.
Result<SpecKind> parse_spec_kind(std::string_view text);

}  // namespace wick
