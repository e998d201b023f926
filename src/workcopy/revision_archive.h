// A revision of the spec as the server sends it: a gzip-compressed tar
// archive of its spec files. The commands fetch it; the working copy only
// reads the bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"
#include "workcopy/spec_tree.h"

namespace wick {

// Bounds on what one archive may cost to read.
struct ArchiveLimits {
  std::uint64_t body = 256ull << 20;   // the compressed body
  std::uint64_t stream = 1ull << 30;   // the decompressed stream
  std::uint64_t member = 64ull << 20;  // each member's data or name record
};

// The spec files of the archive: its regular-file members, a later member
// winning over an earlier one of the same name; other members are skipped.
// A regular member whose name is not UTF-8 or breaks the spec-path rule
// fails the whole archive ("archive contains an invalid path {}"). So does
// damage: a gzip member whose data, CRC-32 or length does not check out, or
// that ends early, and a tar stream that ends before its end-of-archive
// marker ("archive is truncated").
// The names of the sparse members skipped, in archive order, go to
// `sparse_skipped` when given: a command tells of them, since a file the
// revision holds as sparse is missing from the tree.
Result<SpecTree> unpack_revision_archive(std::string_view bytes, const ArchiveLimits& limits = {},
                                         std::vector<std::string>* sparse_skipped = nullptr);

}  // namespace wick
