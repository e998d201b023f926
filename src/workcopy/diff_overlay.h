// The changes `diff` shows: the overlay entries its paths select, each new
// content in canonical form where the file passes the offline checks. A file
// that fails them keeps its content as written, its findings dropped;
// deleted entries stay deleted.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "core/error.h"
#include "workcopy/file_system.h"
#include "workcopy/spec_tree.h"
#include "workcopy/working_copy_lock.h"

namespace wick {

struct WorkingCopy;

// One changed file, as for_each_diff_entry hands it over; the views last
// until the call returns.
struct DiffEntry {
  std::string_view path;
  bool in_base = false;       // the base copy has the file
  std::string_view old_text;  // the base file, empty when the base lacks it
  // The new content (canonical where the file passes the checks), none for a
  // deleted file.
  std::optional<std::string_view> new_text;
  // The working file as written, empty for a deleted file.
  std::string_view working_text;
  // How many findings the checks made in the working file; 0 when it passes
  // or is deleted.
  std::size_t findings = 0;
};

using DiffEntryVisitor = std::function<Status(const DiffEntry& entry)>;

// Whether a walk may skip the pairs the record of unchanged files holds.
// A command about to replace or remove working files reads every pair, so
// that no record, right or wrong, decides that local work is lost.
enum class RecordUse { SkipRecordedPairs, ReadEveryPair };

// Whether every file the walk is to read is opened once before the first
// visit, so that one that cannot be read (no right to, past its bound, gone)
// fails the walk before anything was visited: a command that prints each
// entry as it comes then prints nothing but the error.
enum class ReadCheck { WhenRead, BeforeFirstVisit };

// The changes of the working copy's overlay, entry by entry in path order,
// without holding either tree: each pair of files (base copy and working
// file) is read and compared, on a few threads and at most a few pairs
// ahead, and handed to `visit` on the calling thread.
// Only the files the filters select are read, and only the directories they
// name are listed. The first failure, of a listing, a read or `visit`, ends
// the walk; the entries before it have been visited.
// A pair whose stamps the record of unchanged files (clean_files.h) holds
// is skipped unread, unless `record` says to read every pair. With the
// command's `lock`, the record is refreshed after a complete walk when the
// lock can be made exclusive at once. Every call goes to `fs`.
Status for_each_diff_entry(const WorkingCopy& wc, const std::set<std::string>& filters, const DiffEntryVisitor& visit,
                           FileSystem& fs, WorkingCopyLock* lock = nullptr,
                           RecordUse record = RecordUse::SkipRecordedPairs, ReadCheck check = ReadCheck::WhenRead);

}  // namespace wick
