/*
 * Puts output on disk: file bytes go through the atomic replace, and directories are made on the
 * real file system.
 */
#include "commands/journey/output_file.h"

#include "core/atomic_file.h"
#include "workcopy/file_access.h"
#include "workcopy/file_system.h"

namespace wick {

Status write_output_file(const std::filesystem::path& path, std::string_view bytes) {
  return replace_file_atomically(path, bytes);
}

Status create_output_dir(const std::filesystem::path& dir) { return make_directories(dir, real_file_system()); }

}  // namespace wick
