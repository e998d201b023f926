// How much of a reply the client holds in memory. Bodies are refused while
// they arrive, once they pass the limit of their request (ReplyTooLarge), so
// that a broken or hostile server cannot make the client take all memory.
#pragma once

#include <cstdint>

namespace wick {

// A JSON reply: far above any real page or object.
inline constexpr std::uint64_t kJsonReplyLimit = std::uint64_t{64} << 20;
// A download (a revision archive, a diagnostics bundle, a plug-in module,
// journey evidence).
inline constexpr std::uint64_t kDownloadReplyLimit = std::uint64_t{256} << 20;

}  // namespace wick
