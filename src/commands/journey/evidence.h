// The evidence of a journey run (`journey run-show --evidence`): each item
// downloaded into one directory under a name made from its index, kind and
// media type.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/error.h"
#include "core/json_fwd.h"

namespace wick {

struct CommandContext;

// "json", "png", "jpg", "txt" or "html" for the media types they belong to
// (compared exactly); "bin" for anything else, a missing one included.
std::string evidence_extension(const Json& media_type);

// The item's index, which names it in its download: its `idx` as a signed
// 64-bit integer; 0 for any other `idx`, none, or an item that is no
// object.
std::int64_t evidence_index(const Json& item);

// "{index}-{kind}.{extension}": the kind is the final component of `kind`
// made safe (safe_file_name), or "evidence" when `kind` is no text, has no
// final component or that begins with '.', so that every name stays inside
// the evidence directory and holds nothing a terminal or shell acts on.
std::string evidence_file_name(std::int64_t index, const Json& item);

// One item of a run's `evidence`: its place in the array, its index and
// the name its download is written under.
struct EvidenceDownload {
  std::size_t item = 0;
  std::int64_t index = 0;
  std::string file_name;
};

// What to download of a run's `evidence` (no items when it is no array).
// Each index is downloaded once, by the first item that has it, in the
// order of the items; a later item on an index already taken would fetch
// the same bytes again and write them under its own name as though they
// were its own, so it is set aside in `taken` instead. Distinct indexes
// give distinct names.
struct EvidencePlan {
  std::vector<EvidenceDownload> downloads;
  std::vector<EvidenceDownload> taken;
};
EvidencePlan plan_evidence(const Json& evidence);

// Creates `dir`, then downloads each item the plan downloads and writes it
// there, one after the other, replacing a file of the same name: the names
// are the program's, always inside `dir`, so fetching a run again, or
// another run into the same directory, updates its files. Gives the full
// paths in download order. The first failure ends it; files written before
// stay.
Result<std::vector<std::filesystem::path>> download_evidence(const CommandContext& ctx, const std::string& run_id,
                                                             const EvidencePlan& plan,
                                                             const std::filesystem::path& dir);

// The error for the items set aside, once the others are downloaded: "the
// reply to GET /api/v1/journey-runs/{run} has evidence on an index already
// taken: evidence[1] (index 0) was not downloaded"; none when there are
// none.
Status evidence_taken_error(const std::string& run_id, const EvidencePlan& plan);

}  // namespace wick
