#include "commands/journey/evidence.h"

#include <array>
#include <set>
#include <string_view>
#include <utility>

#include "api/api_client.h"
#include "commands/framework/command_context.h"
#include "commands/journey/output_file.h"
#include "commands/journey/text_member.h"
#include "core/atomic_file.h"
#include "core/json.h"
#include "core/path_file_name.h"
#include "core/safe_file_name.h"

namespace wick {

std::string evidence_extension(const Json& media_type) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kExtensions = {{
      {"application/json", "json"},
      {"image/png", "png"},
      {"image/jpeg", "jpg"},
      {"text/plain", "txt"},
      {"text/html", "html"},
  }};
  if (media_type.is_string()) {
    for (const auto& [type, extension] : kExtensions) {
      if (media_type.get_ref<const std::string&>() == type) return std::string(extension);
    }
  }
  return "bin";
}

std::int64_t evidence_index(const Json& item) { return int64_value(member_or_null(item, "idx")).value_or(0); }

std::string evidence_file_name(const Json& item) {
  std::optional<std::string> kind;
  if (const std::string* text = text_member(item, "kind")) kind = path_file_name(*text);
  return std::to_string(evidence_index(item)) + "-" + safe_file_name(kind.value_or(""), "evidence") + "." +
         evidence_extension(member_or_null(item, "media_type"));
}

namespace {

Error name_taken(const std::filesystem::path& path) {
  return Error(path.string() +
               " already exists; a name the server chose replaces no file: give --evidence a new directory");
}

// The path of each item, refused before any download when one is taken,
// by a file there or by an earlier item.
Result<std::vector<std::filesystem::path>> evidence_paths(const Json& evidence, const std::filesystem::path& dir) {
  std::vector<std::filesystem::path> paths;
  std::set<std::string> names;
  for (const Json& item : evidence) {
    std::string name = evidence_file_name(item);
    std::filesystem::path path = dir / name;
    std::error_code ec;
    if (!names.insert(std::move(name)).second || std::filesystem::exists(std::filesystem::symlink_status(path, ec))) {
      return name_taken(path);
    }
    paths.push_back(std::move(path));
  }
  return paths;
}

}  // namespace

Result<std::vector<std::filesystem::path>> download_evidence(const CommandContext& ctx, const std::string& run_id,
                                                             const Json& run, const std::filesystem::path& dir) {
  WICK_TRY(create_output_dir(dir));
  std::vector<std::filesystem::path> written;
  const Json& evidence = member_or_null(run, "evidence");
  if (!evidence.is_array()) return written;
  WICK_ASSIGN(const std::vector<std::filesystem::path> paths, evidence_paths(evidence, dir));
  const ApiClient api(ctx.client);
  for (std::size_t i = 0; i < paths.size(); ++i) {
    WICK_ASSIGN(std::string bytes, api.get_bytes("/api/v1/journey-runs/" + encode_path_segment(run_id) + "/evidence/" +
                                                 std::to_string(evidence_index(evidence[i]))));
    WICK_ASSIGN(const bool created, create_file_atomically(paths[i], bytes));
    if (!created) return name_taken(paths[i]);
    written.push_back(paths[i]);
  }
  return written;
}

}  // namespace wick
