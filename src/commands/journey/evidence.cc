#include "commands/journey/evidence.h"

#include <array>
#include <string_view>
#include <utility>

#include "api/api_client.h"
#include "api/http_message.h"
#include "api/path_segment.h"
#include "api/unreadable_reply.h"
#include "commands/framework/command_context.h"
#include "commands/journey/output_file.h"
#include "commands/journey/text_member.h"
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

std::optional<std::int64_t> evidence_index(const Json& item) { return int64_value(member_or_null(item, "idx")); }

std::string evidence_file_name(std::int64_t index, const Json& item) {
  std::optional<std::string> kind;
  if (const std::string* text = text_member(item, "kind")) kind = path_file_name(*text);
  return std::to_string(index) + "-" + safe_file_name(kind.value_or(""), "evidence") + "." +
         evidence_extension(member_or_null(item, "media_type"));
}

Result<std::vector<std::filesystem::path>> download_evidence(const CommandContext& ctx, const std::string& run_id,
                                                             const Json& run, const std::filesystem::path& dir) {
  const std::string run_path = "/api/v1/journey-runs/" + encode_path_segment(run_id);
  const Json& evidence = member_or_null(run, "evidence");
  std::vector<std::int64_t> indexes;
  if (evidence.is_array()) {
    for (const Json& item : evidence) {
      const std::optional<std::int64_t> index = evidence_index(item);
      if (!index) return reply_having(HttpMethod::Get, run_path, "evidence without an idx");
      indexes.push_back(*index);
    }
  }
  WICK_TRY(create_output_dir(dir));
  std::vector<std::filesystem::path> written;
  const ApiClient api(ctx.client);
  for (std::size_t i = 0; i < indexes.size(); ++i) {
    const std::string index = std::to_string(indexes[i]);
    WICK_ASSIGN(std::string bytes, api.get_bytes(run_path + "/evidence/" + index));
    std::filesystem::path path = dir / evidence_file_name(indexes[i], evidence[i]);
    Status saved = write_output_file(path, bytes);
    if (!saved) return named_by_server(std::move(saved).error(), "evidence " + index);
    written.push_back(std::move(path));
  }
  return written;
}

}  // namespace wick
