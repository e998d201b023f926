// Writing one downloaded or received file into a directory the user chose.
#pragma once

#include <filesystem>
#include <string_view>

#include "core/error.h"

namespace wick {

// Replaces the file whole (a temporary file renamed over it), so that a
// failure leaves the old file or none, never a part; the error is "writing
// {path}: " and the system's text.
Status write_output_file(const std::filesystem::path& path, std::string_view bytes);

// Creates the directory and its missing parents; the error is "writing
// {dir}: " and the system's text, as for the files.
Status create_output_dir(const std::filesystem::path& dir);

}  // namespace wick
