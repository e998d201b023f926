// Reads the members of a tar archive (ustar, GNU and PAX forms) from a
// decompressed stream. Long-name records (GNU 'L'/'K') and per-file PAX
// headers ('x') apply to the member that follows them; PAX global headers
// are skipped. A stream that ends before the end-of-archive marker (two zero
// blocks) is truncated: "archive is truncated".
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/error.h"

namespace wick {

class GzipReader;

struct TarMember {
  // The type flag: '0' or '\0' for a regular file. 'S' for a sparse file,
  // also for one in the PAX form, whose header says '0'.
  char type = '0';
  // The effective name: PAX `path`, else a GNU long name, else the ustar
  // prefix and name; for a sparse file in the PAX form that records it,
  // "GNU.sparse.name". Raw bytes, not checked for UTF-8.
  std::string name;
  // The data, read only for regular files; other members' data is skipped.
  std::string data;

  bool is_regular() const { return type == '0' || type == '\0'; }
};

class TarReader {
 public:
  // A member's data, or a name record's, larger than `max_member` bytes
  // fails the archive.
  TarReader(GzipReader& source, std::uint64_t max_member) : source_(source), max_member_(max_member) {}

  // The next member; nullopt at the end-of-archive marker. The reader stops
  // there: what follows the marker is not read.
  Result<std::optional<TarMember>> next();

 private:
  Status read_block(char* block);
  // Old GNU sparse members keep the rest of their sparse map in extension
  // blocks between the header and the data.
  Status skip_sparse_extensions(const char* header);
  Result<std::string> read_data(std::uint64_t size);
  Status skip_data(std::uint64_t size);

  GzipReader& source_;
  std::uint64_t max_member_;
};

}  // namespace wick
