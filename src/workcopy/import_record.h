// The record of `.glimmerwick/imports.json`: for each file an import wrote
// into the working copy, which import wrote it, the input files it was made
// from and the digest of what was written, so that a later import can tell
// its own earlier output (which it may replace, or remove when it writes
// the file no longer) from another source's or from the user's work (which
// it may not touch).
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"
#include "core/json.h"
#include "workcopy/file_system.h"

namespace wick {

inline constexpr const char* kImportRecordRelative = ".glimmerwick/imports.json";

// The options of an import that say which hosts its files are for: the
// same input imported for other hosts is another source.
struct ImportHosts {
  std::string owner;
  // The object form of --selector; {} selects every host.
  Json selector = Json::object();

  bool operator==(const ImportHosts&) const = default;
};

// What was imported: the importer ("telegraf", "filebeat", "chrome" ...),
// the canonical absolute path of the input named on the command line (a
// file or a directory), and the hosts it was imported for.
struct ImportSource {
  std::string importer;
  std::string input;
  // Absent where the import has no such options (journeys, known by their
  // name) and in entries written before hosts were recorded.
  std::optional<ImportHosts> hosts{};

  bool operator==(const ImportSource&) const = default;
};

struct ImportedFile {
  ImportSource source;
  // SHA-256 of the content written, in lower-case hex.
  std::string digest;
  // The canonical paths of the input files the written file was made from,
  // sorted: one for most, every file of a directory whose files make one
  // layer together, the input itself where the files cannot be told.
  std::vector<std::string> origins{};

  bool operator==(const ImportedFile&) const = default;
};

// By spec path.
using ImportRecord = std::map<std::string, ImportedFile>;

// The file's text: one JSON object, members in key order, a final newline.
std::string import_record_text(const ImportRecord& record);

// Reads the record strictly, since its entries decide what an import may
// replace or remove: spec paths only, importers of lower-case letters,
// inputs and origins absolute paths of valid UTF-8, 64 hex digits, and
// hosts an owner with a selector in object form. An entry without origins
// (written before they were recorded) was made from its input.
// Anything else fails as "not a record of imports".
Result<ImportRecord> parse_import_record(std::string_view text);

// The record of the working copy at `root`; empty when there is none.
Result<ImportRecord> read_import_record(const std::filesystem::path& root, FileSystem& fs);

}  // namespace wick
