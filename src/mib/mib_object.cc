#include "mib/mib_object.h"

#include <charconv>

namespace wick {
namespace {

std::vector<std::uint64_t> oid_key(std::string_view oid) {
  std::vector<std::uint64_t> key;
  std::size_t start = 0;
  while (start <= oid.size()) {
    std::size_t dot = oid.find('.', start);
    if (dot == std::string_view::npos) dot = oid.size();
    const std::string_view piece = oid.substr(start, dot - start);
    std::uint64_t n = 0;
    const auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), n);
    if (!piece.empty() && ec == std::errc() && end == piece.data() + piece.size()) key.push_back(n);
    start = dot + 1;
  }
  return key;
}

}  // namespace

std::string_view mib_object_kind_text(MibObjectKind kind) {
  switch (kind) {
    case MibObjectKind::node: return "node";
    case MibObjectKind::scalar: return "scalar";
    case MibObjectKind::table: return "table";
    case MibObjectKind::row: return "row";
    case MibObjectKind::column: return "column";
    case MibObjectKind::notification: return "notification";
    case MibObjectKind::conformance: return "conformance";
  }
  return "node";
}

bool compare_mib_objects(const MibObject& a, const MibObject& b) {
  const auto ka = oid_key(a.oid);
  const auto kb = oid_key(b.oid);
  if (ka != kb) return ka < kb;  // lexicographic: a proper prefix comes first
  return a.name < b.name;
}

}  // namespace wick
