#include "workcopy/import_record.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "checks/spec_file.h"
#include "core/file_context.h"
#include "core/io_error.h"
#include "core/json.h"
#include "core/json_text.h"
#include "core/selector.h"
#include "core/sha256.h"
#include "core/text.h"
#include "core/unicode.h"
#include "workcopy/file_access.h"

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

Json hosts_json(const ImportHosts& hosts) { return Json{{"owner", hosts.owner}, {"selector", hosts.selector}}; }

// The hosts member as written: an owner of valid UTF-8 and a selector that
// reads as one.
std::optional<ImportHosts> read_hosts(const Json& value) {
  const std::string* owner = text_member(value, "owner");
  const Json& selector = member_or_null(value, "selector");
  if (owner == nullptr || !is_valid_utf8(*owner) || !selector.is_object()) return std::nullopt;
  if (!label_selector_from_table(selector)) return std::nullopt;
  return ImportHosts{*owner, selector};
}

// The origins as written, sorted, each once; an absent member stands for
// the input alone.
std::optional<std::vector<std::string>> read_origins(const Json& value, const std::string& input) {
  if (value.is_null()) return std::vector<std::string>{input};
  if (!value.is_array() || value.empty()) return std::nullopt;
  std::vector<std::string> origins;
  for (const Json& item : value) {
    if (!item.is_string() || !is_input_path(item.get_ref<const std::string&>())) return std::nullopt;
    origins.push_back(item.get<std::string>());
  }
  if (!std::is_sorted(origins.begin(), origins.end()) ||
      std::adjacent_find(origins.begin(), origins.end()) != origins.end()) {
    return std::nullopt;
  }
  return origins;
}

}  // namespace

std::string import_record_text(const ImportRecord& record) {
  Json files = Json::object();
  for (const auto& [path, file] : record) {
    Json entry{{"digest", file.digest},
               {"importer", file.source.importer},
               {"input", file.source.input},
               {"origins", string_array(file.origins.empty() ? std::vector{file.source.input} : file.origins)}};
    if (file.source.hosts) entry["hosts"] = hosts_json(*file.source.hosts);
    files[path] = std::move(entry);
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
    ImportedFile file{{*importer, *input}, *digest};
    std::optional<std::vector<std::string>> origins = read_origins(member_or_null(entry, "origins"), *input);
    if (!origins) return damaged;
    file.origins = std::move(*origins);
    const Json& hosts = member_or_null(entry, "hosts");
    if (!hosts.is_null()) {
      file.source.hosts = read_hosts(hosts);
      if (!file.source.hosts) return damaged;
    }
    record.emplace(path, std::move(file));
  }
  return record;
}

Result<ImportRecord> read_import_record(const std::filesystem::path& root, FileSystem& fs) {
  const std::filesystem::path path = root / kImportRecordRelative;
  struct stat st;
  if (fs.lstat(path, st) == ENOENT) return ImportRecord();
  WICK_ASSIGN(std::string text, with_reading_context(read_regular_file(path, fs), path));
  return with_reading_context(parse_import_record(text), path);
}

}  // namespace wick
