// Where a spec record reading step stands, and the key path of the first
// failure of one read.
//
// Positions form a chain on the call stack, each referring to the position
// of the value that holds it; no path is built while reading succeeds. The
// first failure records the chain once, as an ErrorPath, and later
// recordings of the same read change nothing, so the innermost failing value
// is the one reported.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"

namespace wick {

// Positions deeper than this fail the read instead of recursing further. A
// spec file nests at most 32 tables, which takes far fewer positions.
inline constexpr int kMaxReadDepth = 512;

class ReadPosition {
 public:
  enum class Kind { kRoot, kElement, kMember, kVariant, kOptional };

  static ReadPosition root() { return ReadPosition(nullptr, Kind::kRoot, 0, {}); }

  // The element at `index` of the array at this position.
  ReadPosition element(std::size_t index) const { return ReadPosition(this, Kind::kElement, index, {}); }
  // The member under `key` of the object at this position; `key` must outlive
  // the returned position.
  ReadPosition member(std::string_view key) const { return ReadPosition(this, Kind::kMember, 0, key); }
  // The content of the enumeration variant `name` given at this position.
  ReadPosition variant(std::string_view name) const { return ReadPosition(this, Kind::kVariant, 0, name); }
  // The value inside an optional value; adds nothing to the path.
  ReadPosition optional() const { return ReadPosition(this, Kind::kOptional, 0, {}); }

  const ReadPosition* parent() const { return parent_; }
  Kind kind() const { return kind_; }
  std::size_t index() const { return index_; }
  std::string_view text() const { return text_; }
  int depth() const { return depth_; }

 private:
  ReadPosition(const ReadPosition* parent, Kind kind, std::size_t index, std::string_view text)
      : parent_(parent), kind_(kind), depth_(parent ? parent->depth_ + 1 : 0), index_(index), text_(text) {}

  const ReadPosition* parent_;
  Kind kind_;
  int depth_;
  std::size_t index_;
  std::string_view text_;
};

struct PathSegment {
  enum class Kind { kIndex, kKey, kVariant };
  Kind kind = Kind::kKey;
  std::size_t index = 0;
  std::string text;

  friend bool operator==(const PathSegment&, const PathSegment&) = default;
};

// Outermost segment first; empty for the value handed to an entry.
using ErrorPath = std::vector<PathSegment>;

// Holds the path of the first failure recorded during one entry call.
class PathRecorder {
 public:
  // Records the path of `at` unless a path is held already.
  void record(const ReadPosition& at);
  // The recorded path, or the empty path when nothing was recorded.
  ErrorPath take_path() { return path_ ? std::move(*path_) : ErrorPath{}; }

 private:
  std::optional<ErrorPath> path_;
};

// Records where `error` arose and hands the error on.
inline Error refused(Error error, const ReadPosition& at, PathRecorder& recorder) {
  recorder.record(at);
  return error;
}

// stages[1].selector, [2], a[0][3]; the empty path is ".". Keys and variant
// names are written as they are, without quoting.
std::string format_error_path(const ErrorPath& path);

}  // namespace wick
