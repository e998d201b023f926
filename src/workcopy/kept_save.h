// A file saved at an update's target after the update was committed, too
// late to stop it: never replaced or removed unseen, it is moved aside to a
// name of its own in the same directory, "{file}.saved-during-{command}"
// ("layers/a.toml.saved-during-pull"), which no spec file has, and
// reported. A second one of the same name takes "-2", "-3" ... after it.
// Where the file's name leaves no room for that within one name of the
// file system (255 bytes), it is cut short, between characters.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"
#include "workcopy/file_system.h"
#include "workcopy/file_system_abilities.h"

namespace wick {

struct KeptSave {
  // Spec paths: the target, and where its file is now.
  std::string path;
  std::string kept_as;
  // The command whose update found it ("pull").
  std::string running;

  bool operator==(const KeptSave&) const = default;
};

using KeptSaves = std::vector<KeptSave>;

// Called with the name a file is about to be kept as, before it is moved
// there: what records it goes first, so that the file is never beside its
// target unnamed. A name recorded for a file that never came is dropped
// as its record is read.
using BeforeKeeping = std::function<Status(const KeptSave&)>;

// Moves what lies at `spec_path` below `root` aside, replacing nothing
// (on `fs`, by a rename `can` allows); nullopt when nothing lies there.
Result<std::optional<KeptSave>> keep_save_beside(const std::filesystem::path& root, const std::string& spec_path,
                                                 std::string_view running, FileSystem& fs,
                                                 const FileSystemAbilities& can, const BeforeKeeping& before = {});

// The same for a file the switch took away from `spec_path` to `from`
// (in the update's staging directory): moved to the name beside the
// target, whose directory is made again where it is gone.
Result<std::optional<KeptSave>> keep_taken_save_beside(const std::filesystem::path& root, const std::string& spec_path,
                                                       const std::filesystem::path& from, std::string_view running,
                                                       FileSystem& fs, const FileSystemAbilities& can,
                                                       const BeforeKeeping& before = {});

// A command's name as files kept beside targets take it ("pull"): a few
// lower-case letters and hyphens, not beginning with one.
bool is_command_word(std::string_view word);

}  // namespace wick
