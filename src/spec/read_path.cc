/*
 * Turns the chain of reading positions into a stored path when a read first fails, and renders
 * such a path as text. The chain runs from the failing value up to the root, so it is collected
 * backwards and then reversed.
 */
#include "spec/read_path.h"

#include <algorithm>

namespace wick {

void PathRecorder::record(const ReadPosition& at) {
  if (path_) return;
  ErrorPath path;
  for (const ReadPosition* p = &at; p != nullptr; p = p->parent()) {
    switch (p->kind()) {
      case ReadPosition::Kind::kElement:
        path.push_back({PathSegment::Kind::kIndex, p->index(), {}});
        break;
      case ReadPosition::Kind::kMember:
        // The name is copied because the position only views it, and the path outlives the
        // positions.
        path.push_back({PathSegment::Kind::kKey, 0, std::string(p->text())});
        break;
      case ReadPosition::Kind::kVariant:
        path.push_back({PathSegment::Kind::kVariant, 0, std::string(p->text())});
        break;
      // These add no segment, so a failure at the root gives an empty path.
      case ReadPosition::Kind::kRoot:
      case ReadPosition::Kind::kOptional:
        break;
    }
  }
  std::reverse(path.begin(), path.end());
  path_ = std::move(path);
}

std::string format_error_path(const ErrorPath& path) {
  if (path.empty()) return ".";
  std::string text;
  bool first = true;
  for (const PathSegment& segment : path) {
    if (segment.kind == PathSegment::Kind::kIndex) {
      text += '[';
      text += std::to_string(segment.index);
      text += ']';
    } else {
      // The dot goes before a name only when something precedes it: "[0].a", but "a[0]".
      if (!first) text += '.';
      text += segment.text;
    }
    first = false;
  }
  return text;
}

}  // namespace wick
