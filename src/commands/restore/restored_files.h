// How `restore` writes what it fetched: one update of the working copy,
// which replaces only what each file held when the command was given.
#pragma once

#include <cstdint>
#include <filesystem>

#include "core/error.h"
#include "workcopy/expected_content.h"
#include "workcopy/file_system.h"
#include "workcopy/kept_save.h"
#include "workcopy/note_sink.h"
#include "workcopy/overlay.h"
#include "workcopy/update_steps.h"
#include "workcopy/working_copy_update.h"

namespace wick {

// Writes each file of `files` with its content at `revision`, or removes it
// where the revision lacks it (nullopt). `looked` is the look at the files
// before the first was fetched (expect_as_now): a file saved since stops
// the restore with nothing written, or, saved after the update was
// committed, is kept beside as "{file}.saved-during-restore".
Result<KeptSaves> write_restored_files(const std::filesystem::path& root, std::int64_t revision, Overlay files,
                                       LookedTargets looked, const NoteSink& warn, FileSystem& fs,
                                       const UpdateStepHook& hook = {});

}  // namespace wick
