// The requests that fetch a revision of the spec: its number and its
// archive, whose bytes the working copy then unpacks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/error.h"
#include "workcopy/revision_archive.h"
#include "workcopy/spec_tree.h"

namespace wick {

class ApiClient;

// The number of the latest revision; "no revision in {}" (the reply as
// compact JSON) when the reply has no integer `revision`.
Result<std::int64_t> latest_revision(const ApiClient& client);

// GET of the revision's archive, unpacked. A damaged archive gives
// "reading {}" with the request path.
Result<SpecTree> download_revision_archive(const ApiClient& client, std::int64_t revision,
                                           const ArchiveLimits& limits = {},
                                           std::vector<std::string>* sparse_skipped = nullptr);

}  // namespace wick
