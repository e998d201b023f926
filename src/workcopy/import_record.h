// The record of `.glimmerwick/imports.json`: for each file an import wrote
// into the working copy, where it came from and the digest of what was
// written, so that a later import can tell its own earlier output (which it
// may replace) from another source's or from the user's work (which it may
// not).
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "core/error.h"

namespace wick {

inline constexpr const char* kImportRecordRelative = ".glimmerwick/imports.json";

// What was imported: the importer ("telegraf", "filebeat", "chrome" ...)
// and the input's canonical absolute path.
struct ImportSource {
  std::string importer;
  std::string input;

  bool operator==(const ImportSource&) const = default;
};

struct ImportedFile {
  ImportSource source;
  // SHA-256 of the content written, in lower-case hex.
  std::string digest;

  bool operator==(const ImportedFile&) const = default;
};

// By spec path.
using ImportRecord = std::map<std::string, ImportedFile>;

// The file's text: one JSON object, members in key order, a final newline.
std::string import_record_text(const ImportRecord& record);

// Reads the record strictly, since its entries decide what an import may
// replace: spec paths only, importers of lower-case letters, absolute input
// paths of valid UTF-8, and 64 hex digits.
// Anything else fails as "not a record of imports".
Result<ImportRecord> parse_import_record(std::string_view text);

// The record of the working copy at `root`; empty when there is none.
Result<ImportRecord> read_import_record(const std::filesystem::path& root);

}  // namespace wick
