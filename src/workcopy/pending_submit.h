// A change-set creation sent to the server but not answered yet.
//
// `changeset submit` records the creation's idempotency key and target in
// `.glimmerwick/submit.json` before it sends the request, and sends the same
// key again on every later run until the server has answered. A run killed
// after the server created the change set but before base.json recorded it
// thus gets the same change set back on the next run, not a second one.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/error.h"
#include "workcopy/file_system.h"

namespace wick {

struct WorkingCopy;

inline constexpr const char* kPendingSubmitRelative = ".glimmerwick/submit.json";

struct PendingSubmit {
  std::string idempotency_key;
  // The request's path: "/api/v1/change-sets".
  std::string target;
  // The id of the change set base.json recorded when the creation began
  // (one that was merged, closed or gone), if any.
  std::optional<std::string> replaces;
  // True when an earlier run recorded it: the server may answer with the
  // change set that run created, holding that run's files.
  bool repeated = false;

  bool operator==(const PendingSubmit&) const = default;
};

// The record's text: two-space-indented JSON with a final line feed.
std::string pending_submit_text(const PendingSubmit& pending);

// Reads a record as written (`repeated` true); nullopt for a text of any
// other shape: a damaged record only costs the deduplication it was for.
std::optional<PendingSubmit> parse_pending_submit(std::string_view text);

// The creation to send to `target`: the recorded one, unless base.json has
// recorded another change set since it began (then it was answered); else
// a new one with `fresh_key`, recorded before it is returned. The caller
// holds the working copy's exclusive lock.
Result<PendingSubmit> begin_pending_submit(const WorkingCopy& wc, std::string_view target, std::string fresh_key,
                                           FileSystem& fs);

// Forgets the recorded creation once the server has answered it and
// base.json records its change set; nothing recorded is no error.
Status clear_pending_submit(const WorkingCopy& wc, FileSystem& fs);

}  // namespace wick
