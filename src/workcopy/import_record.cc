#include "workcopy/import_record.h"

#include <sys/stat.h>

#include <cerrno>

#include "checks/spec_file.h"
#include "core/io_error.h"
#include "core/json.h"
#include "core/json_text.h"
#include "core/sha256.h"
#include "core/text.h"
#include "core/unicode.h"
#include "workcopy/file_access.h"
#include "workcopy/file_context.h"

namespace wick {
namespace {

bool is_importer_name(std::string_view name) {
  if (name.empty() || name.size() > 32) return false;
  for (char c : name) {
    if (!is_ascii_lower(c)) return false;
  }
  return true;
}

bool is_input_path(std::string_view path) { return path.starts_with('/') && is_valid_utf8(path); }

const std::string* text_member(const Json& object, std::string_view key) {
  const Json& value = member_or_null(object, key);
  return value.is_string() ? &value.get_ref<const std::string&>() : nullptr;
}

}  // namespace

std::string import_record_text(const ImportRecord& record) {
  Json files = Json::object();
  for (const auto& [path, file] : record) {
    files[path] = Json{{"digest", file.digest}, {"importer", file.source.importer}, {"input", file.source.input}};
  }
  return to_json_compact(Json{{"files", std::move(files)}}) + "\n";
}

Result<ImportRecord> parse_import_record(std::string_view text) {
  const Error damaged("not a record of imports");
  const std::optional<Json> value = parse_json(text);
  if (!value || !value->is_object()) return damaged;
  const Json& files = member_or_null(*value, "files");
  if (!files.is_object()) return damaged;
  ImportRecord record;
  for (const auto& [path, entry] : files.items()) {
    if (!is_valid_spec_path(path) || !entry.is_object()) return damaged;
    const std::string* digest = text_member(entry, "digest");
    const std::string* importer = text_member(entry, "importer");
    const std::string* input = text_member(entry, "input");
    if (digest == nullptr || importer == nullptr || input == nullptr) return damaged;
    if (!is_sha256_hex(*digest) || !is_importer_name(*importer) || !is_input_path(*input)) return damaged;
    record.emplace(path, ImportedFile{{*importer, *input}, *digest});
  }
  return record;
}

Result<ImportRecord> read_import_record(const std::filesystem::path& root) {
  const std::filesystem::path path = root / kImportRecordRelative;
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0 && errno == ENOENT) return ImportRecord();
  WICK_ASSIGN(std::string text, with_reading_context(read_regular_file(path), path));
  return with_reading_context(parse_import_record(text), path);
}

}  // namespace wick
