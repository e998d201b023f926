// The overlay: the files a working copy added, deleted or modified against
// its base revision. Layout alone is no change: a working file counts as
// unchanged when its canonical form equals the base file.
#pragma once

#include <string_view>

#include "core/error.h"
#include "workcopy/diff_overlay.h"
#include "workcopy/file_system.h"
#include "workcopy/spec_tree.h"
#include "workcopy/working_copy_lock.h"

namespace wick {

struct WorkingCopy;

// True when the working file counts as unchanged against the base file:
// equal bytes, or a file that passes the offline check and whose canonical
// text equals the base bytes (which are never canonicalised themselves).
bool same_spec_content(std::string_view path, std::string_view working, std::string_view base);

// Every working file that is new or not the same as its base copy (with its
// working bytes), and every base file the working tree lacks (no content),
// read as for_each_diff_entry reads them: pairs the record of unchanged
// files holds are skipped unless `record` says otherwise, and with `lock`
// the record is refreshed.
Result<Overlay> working_copy_changes(const WorkingCopy& wc, FileSystem& fs, WorkingCopyLock* lock = nullptr,
                                     RecordUse record = RecordUse::SkipRecordedPairs);

}  // namespace wick
