// The evidence of a journey run (`journey run-show --evidence`): each item
// downloaded into one directory under a name made from its index, kind and
// media type.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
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
// 64-bit integer; nullopt for any other `idx`, none, or an item that is no
// object.
std::optional<std::int64_t> evidence_index(const Json& item);

// "{index}-{kind}.{extension}": the kind is the final component of `kind`
// made safe (safe_file_name), or "evidence" when `kind` is no text, has no
// final component or that begins with '.', so that every name stays inside
// the evidence directory and holds nothing a terminal or shell acts on.
std::string evidence_file_name(std::int64_t index, const Json& item);

// Creates `dir`, then downloads each item of the run's `evidence` and
// writes it there, one after the other, replacing a file of the same name:
// the names are the program's, always inside `dir`, so fetching a run
// again, or another run into the same directory, updates its files. Gives
// the full paths in download order. An item without an index is refused
// before anything is made or fetched, "the reply to GET
// /api/v1/journey-runs/{run} has evidence without an idx": no index is
// guessed, which would fetch another item's bytes and write them under
// this one's name. The first failure ends it; files written before stay.
Result<std::vector<std::filesystem::path>> download_evidence(const CommandContext& ctx, const std::string& run_id,
                                                             const Json& run, const std::filesystem::path& dir);

}  // namespace wick
