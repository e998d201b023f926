// The changes `diff` shows: the overlay entries its paths select, each new
// content in canonical form where the file passes the offline checks. A file
// that fails them keeps its content as written, its findings dropped;
// deleted entries stay deleted.
#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "core/error.h"
#include "workcopy/spec_tree.h"

namespace wick {

struct WorkingCopy;

// One changed file, as for_each_diff_entry hands it over; the views last
// until the call returns.
struct DiffEntry {
  std::string_view path;
  bool in_base = false;      // the base copy has the file
  std::string_view old_text;  // the base file, empty when the base lacks it
  // The new content (canonical where the file passes the checks), none for a
  // deleted file.
  std::optional<std::string_view> new_text;
};

using DiffEntryVisitor = std::function<Status(const DiffEntry& entry)>;

// The changes of the working copy's overlay, entry by entry in path order,
// without holding either tree: each pair of files (base copy and working
// file) is read, compared and handed to `visit` before the next is read.
// Only the files the filters select are read, and only the directories they
// name are listed. The first failure, of a listing, a read or `visit`, ends
// the walk; the entries before it have been visited.
Status for_each_diff_entry(const WorkingCopy& wc, const std::set<std::string>& filters,
                           const DiffEntryVisitor& visit);

}  // namespace wick
