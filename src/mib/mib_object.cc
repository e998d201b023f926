#include "mib/mib_object.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

namespace wick {
namespace {

// Reads the pieces of an OID text one at a time, as the order sees them:
// unsigned numbers, with a piece that is not one left out.
class OidPieces {
 public:
  explicit OidPieces(std::string_view oid) : oid_(oid) {}

  std::optional<std::uint64_t> next() {
    while (start_ <= oid_.size()) {
      const std::size_t piece_start = start_;
      std::uint64_t n = 0;
      bool number = true;
      std::size_t at = piece_start;
      for (; at < oid_.size() && oid_[at] != '.'; ++at) {
        const auto digit = static_cast<unsigned>(oid_[at] - '0');
        if (digit > 9 || n > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) {
          number = false;
        } else if (number) {
          n = n * 10 + digit;
        }
      }
      start_ = at + 1;
      if (number && at > piece_start) return n;
    }
    return std::nullopt;
  }

 private:
  std::string_view oid_;
  std::size_t start_ = 0;
};

// Piece by piece; a proper prefix first.
int compare_pieces(std::string_view a, std::string_view b) {
  OidPieces pa(a), pb(b);
  for (;;) {
    const auto x = pa.next();
    const auto y = pb.next();
    if (!x || !y) return x ? 1 : y ? -1 : 0;
    if (*x != *y) return *x < *y ? -1 : 1;
  }
}

// The offset of the first byte where the texts differ, or the shorter
// length. Compared in blocks, so a long common prefix costs little.
std::size_t first_difference(std::string_view a, std::string_view b) {
  constexpr std::size_t kBlock = 4096;
  const std::size_t n = std::min(a.size(), b.size());
  std::size_t i = 0;
  while (i + kBlock <= n && std::memcmp(a.data() + i, b.data() + i, kBlock) == 0) i += kBlock;
  if constexpr (std::endian::native == std::endian::little) {
    for (; i + 8 <= n; i += 8) {
      std::uint64_t x, y;
      std::memcpy(&x, a.data() + i, sizeof x);
      std::memcpy(&y, b.data() + i, sizeof y);
      if (x != y) return i + static_cast<std::size_t>(std::countr_zero(x ^ y)) / 8;
    }
  }
  while (i < n && a[i] == b[i]) ++i;
  return i;
}

// Pieces that lie wholly in the common leading bytes are the same pieces,
// so only the text from the piece where the two differ is read as numbers.
// Objects under a long chain of definitions have OIDs of thousands of
// pieces that share nearly all of them; a sort compares such pairs many
// times, and reading them whole each time made it quadratic.
int compare_oids(std::string_view a, std::string_view b) {
  const std::size_t at = first_difference(a, b);
  if (at == a.size() && at == b.size()) return 0;
  const std::size_t dot = a.substr(0, at).rfind('.');
  const std::size_t piece_start = dot == std::string_view::npos ? 0 : dot + 1;
  return compare_pieces(a.substr(piece_start), b.substr(piece_start));
}

}  // namespace

std::string_view mib_object_kind_text(MibObjectKind kind) {
  switch (kind) {
    case MibObjectKind::node:
      return "node";
    case MibObjectKind::scalar:
      return "scalar";
    case MibObjectKind::table:
      return "table";
    case MibObjectKind::row:
      return "row";
    case MibObjectKind::column:
      return "column";
    case MibObjectKind::notification:
      return "notification";
    case MibObjectKind::conformance:
      return "conformance";
  }
  return "node";
}

bool compare_mib_objects(const MibObject& a, const MibObject& b) {
  if (const int c = compare_oids(a.oid, b.oid); c != 0) return c < 0;
  return a.name < b.name;
}

}  // namespace wick
