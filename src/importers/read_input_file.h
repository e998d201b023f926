// Reading the importers' input files: whole files as UTF-8 text and the
// entries of one directory, each failure under the context "reading {}".
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/error.h"

namespace wick {

// How a file that begins with a UTF-16 byte order mark is read.
enum class Utf16Files {
  refused,  // "UTF-16 text (by its byte order mark); save it as UTF-8"
  decoded,  // as UTF-8 text, the mark left out
};

// A file's bytes as UTF-8 text: valid UTF-8 as it is; UTF-16 after its
// byte order mark as `utf16` says; anything else refused.
Result<std::string> input_file_text(std::string bytes, Utf16Files utf16 = Utf16Files::refused);

// The whole regular file as UTF-8 text (links followed), as
// input_file_text reads its bytes. A failure, or text
// that is not UTF-8 (or UTF-16 not well formed), gives "reading {path}"
// above the cause.
Result<std::string> read_input_file(const std::filesystem::path& path, Utf16Files utf16 = Utf16Files::refused);

// The entries of `dir` (not descending) that `keep` accepts, sorted by path.
// A directory that cannot be listed gives "reading {dir}"; entries that
// cannot be read are skipped.
Result<std::vector<std::filesystem::path>> list_input_dir(
    const std::filesystem::path& dir, const std::function<bool(const std::filesystem::path&)>& keep);

}  // namespace wick
