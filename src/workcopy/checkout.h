// Checking a revision's tree out into a directory, which makes the
// directory a working copy at that revision.
#pragma once

#include <cstdint>
#include <filesystem>

#include "core/error.h"
#include "workcopy/spec_tree.h"
#include "workcopy/working_copy.h"

namespace wick {

// Creates `dir`, removes the files of its previous base that the new tree
// lacks, writes every file of the tree (over local edits: the caller guards
// them), replaces the base copy and writes base.json with the revision and
// no change set. Symbolic links on the way to any target are refused before
// anything is written.
Result<WorkingCopy> check_out_revision(const std::filesystem::path& dir, std::int64_t revision,
                                       const SpecTree& tree);

}  // namespace wick
