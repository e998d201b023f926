// Which Beat an import reads: Filebeat or Winlogbeat.
#pragma once

#include <string_view>

namespace wick {

enum class BeatKind { Filebeat, Winlogbeat };

// "filebeat" or "winlogbeat": the name configurations mention and texts show.
constexpr std::string_view beat_name(BeatKind kind) { return kind == BeatKind::Filebeat ? "filebeat" : "winlogbeat"; }

}  // namespace wick
