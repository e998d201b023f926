// Files of the plug-in caches (compiled modules, downloaded modules), each
// written whole under a temporary name and renamed into place.
//
// A temporary is named "tmp{pid}-{n}": the writer's process id and a
// process-wide counter. Its writer holds a lock (flock) on it from its
// creation to its rename. A writer killed in between leaves it behind; the
// next writer of the directory removes every temporary that no lock holds
// and whose process is gone, and never one that a live writer may still
// fill.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/error.h"

namespace wick {

// "tmp{pid}-{n}" with this process's id and the next counter value.
std::string cache_temp_name();

// Whether `name` has the form of a cache temporary; its process id if so.
std::optional<long> cache_temp_pid(std::string_view name);

// Removes the temporaries in `dir` whose writers are gone: not locked, and
// their process no longer running; and those of the earlier naming
// (".{name}.{random}.tmp") when the directory lock their writers held is
// free. Failures are ignored: a leftover costs
// room, never correctness.
void remove_stale_cache_temps(const std::filesystem::path& dir);

// Makes `root / below` a directory: `root` and its missing parents as
// any directory is made, then each component of `below`, the cache's own
// directories ("wasm", "compiled"). What stands where one of those belongs
// and is no directory (a file, a symbolic link, a FIFO) holds nothing the
// cache can use, like a directory where a cache file belongs: it is
// removed (a link, not what it points to) and the directory made. The
// error is the module cache's, naming the path that failed.
Status ensure_cache_dir(const std::filesystem::path& root, const std::filesystem::path& below);

// Renames `temp` over `target`: 0, or the errno of the failure. A directory
// standing where a cache file belongs holds nothing the cache can use, like
// a file that cannot be read: when it stops the rename, it is removed and
// the rename tried again. Other entries (a FIFO, a link) the rename
// replaces itself.
int rename_into_cache(const std::filesystem::path& temp, const std::filesystem::path& target);

// Writes `bytes` to a fresh temporary beside `target` and renames it over
// `target` (rename_into_cache); `durable` syncs the file
// before the rename and the directory after it. A failure removes the temporary and is the module cache's error
// naming the file that failed once: the temporary for a write, the target
// for the rename.
Status write_cache_file(const std::filesystem::path& target, std::span<const std::uint8_t> bytes, bool durable);

}  // namespace wick
