#include "commands/catalog/bundle_version.h"

#include <optional>
#include <vector>

#include "spec/semantic_version.h"

namespace wick {
namespace {

std::vector<std::string_view> identifiers(std::string_view text) {
  std::vector<std::string_view> out;
  for (;;) {
    const std::size_t dot = text.find('.');
    out.push_back(text.substr(0, dot));
    if (dot == std::string_view::npos) return out;
    text.remove_prefix(dot + 1);
  }
}

bool all_digits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// -1, 0 or 1 for the numeric values of two digit strings of any length.
int compare_digits(std::string_view a, std::string_view b) {
  a.remove_prefix(std::min(a.find_first_not_of('0'), a.size()));
  b.remove_prefix(std::min(b.find_first_not_of('0'), b.size()));
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  const int c = a.compare(b);
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

int compare_bytes(std::string_view a, std::string_view b) {
  const int c = a.compare(b);  // char_traits<char> compares as unsigned char
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

template <class T>
int compare_values(T a, T b) {
  return a < b ? -1 : a > b ? 1 : 0;
}

// Digits compare by value, below any other identifier; others by bytes.
// For build metadata, equal values put fewer leading zeros first.
int compare_identifier(std::string_view a, std::string_view b, bool build) {
  const bool da = all_digits(a), db = all_digits(b);
  if (da && db) {
    if (const int c = compare_digits(a, b)) return c;
    return build ? compare_values(a.size(), b.size()) : 0;
  }
  if (da != db) return da ? -1 : 1;
  return compare_bytes(a, b);
}

// Identifier by identifier; with all shared ones equal the shorter list
// ranks lower.
int compare_lists(std::string_view a, std::string_view b, bool build) {
  const std::vector<std::string_view> ia = identifiers(a), ib = identifiers(b);
  for (std::size_t i = 0; i < ia.size() && i < ib.size(); ++i) {
    if (const int c = compare_identifier(ia[i], ib[i], build)) return c;
  }
  return compare_values(ia.size(), ib.size());
}

int compare_versions(const SemanticVersion& a, const SemanticVersion& b) {
  if (const int c = compare_values(a.major, b.major)) return c;
  if (const int c = compare_values(a.minor, b.minor)) return c;
  if (const int c = compare_values(a.patch, b.patch)) return c;
  // A release ranks above its pre-releases.
  if (a.pre.empty() != b.pre.empty()) return a.pre.empty() ? 1 : -1;
  if (!a.pre.empty()) {
    if (const int c = compare_lists(a.pre, b.pre, false)) return c;
  }
  // Build metadata only settles versions of equal precedence; none ranks
  // below some.
  if (a.build.empty() != b.build.empty()) return a.build.empty() ? -1 : 1;
  if (a.build.empty()) return 0;
  return compare_lists(a.build, b.build, true);
}

std::optional<SemanticVersion> as_version(std::string_view text) {
  auto v = parse_semantic_version(text);
  if (!v) return std::nullopt;
  return std::move(v).value();
}

}  // namespace

bool bundle_version_less(std::string_view a, std::string_view b) {
  const std::optional<SemanticVersion> va = as_version(a), vb = as_version(b);
  // Mixing the version order with the byte order is not transitive, so the
  // two groups are kept apart: versions above all other texts.
  if (va && vb) return compare_versions(*va, *vb) < 0;
  if (va || vb) return vb.has_value();
  return compare_bytes(a, b) < 0;
}

}  // namespace wick
