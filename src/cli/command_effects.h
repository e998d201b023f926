// What each runnable command path does: reads or stages locally, reads,
// stages, runs or writes on the server. The browser assistant decides from
// it what it may offer.
#pragma once

#include <span>
#include <string_view>

namespace wick {

enum class CommandEffect { LocalRead, LocalStage, RemoteRead, RemoteStage, RemoteRun, RemoteWrite };

// "local-read", "local-stage", "remote-read", "remote-stage", "remote-run",
// "remote-write".
std::string_view effect_name(CommandEffect effect);

struct EffectRow {
  std::string_view path;
  CommandEffect effect;
};

// The effect of every command path ("agent diagnostics request").
std::span<const EffectRow> command_effects();

// The row of a path, or nullptr.
const EffectRow* find_command_effect(std::string_view path);

}  // namespace wick
