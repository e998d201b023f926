// The two contexts a file failure carries, so that the message names the
// file: the printed chain reads "reading {path}: {cause}" or "writing
// {path}: {cause}".
#pragma once

#include <filesystem>
#include <string>
#include <utility>

#include "core/error.h"
#include "core/shown_text.h"

namespace wick {

inline Error reading_error(Error cause, const std::filesystem::path& path) {
  return std::move(cause).context("reading " + shown_path(path.string()));
}

inline Error writing_error(Error cause, const std::filesystem::path& path) {
  return std::move(cause).context("writing " + shown_path(path.string()));
}

template <class T>
Result<T> with_reading_context(Result<T> result, const std::filesystem::path& path) {
  if (!result) return reading_error(std::move(result).error(), path);
  return result;
}

template <class T>
Result<T> with_writing_context(Result<T> result, const std::filesystem::path& path) {
  if (!result) return writing_error(std::move(result).error(), path);
  return result;
}

}  // namespace wick
