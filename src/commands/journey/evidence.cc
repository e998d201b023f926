/*
 * Plans and carries out the download of a run's evidence. plan_evidence makes no request: it gives
 * each item an index and a file name and sorts the items into those to fetch and those set aside.
 * download_evidence then works from that plan alone, and evidence_taken_error turns the items set
 * aside into an error. Index and name are worked out once, in the plan, so the request, the file
 * and the messages agree on them.
 */
#include "commands/journey/evidence.h"

#include <array>
#include <optional>
#include <set>
#include <string_view>
#include <utility>

#include "api/api_client.h"
#include "api/http_message.h"
#include "api/path_segment.h"
#include "api/resource_paths.h"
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
  // The type is checked first because get_ref throws on a value that is no string.
  if (media_type.is_string()) {
    for (const auto& [type, extension] : kExtensions) {
      if (media_type.get_ref<const std::string&>() == type) return std::string(extension);
    }
  }
  return "bin";
}

std::int64_t evidence_index(const Json& item) { return int64_or_zero(member_or_null(item, "idx")); }

// The final component is taken before the name is made safe, so "x/../y" gives "y". The index is
// added outside that cleaning and keeps its sign: index -3 with kind "a" starts the name with
// "-3-a".
std::string evidence_file_name(std::int64_t index, const Json& item) {
  std::optional<std::string> kind;
  if (const std::string* text = text_member(item, "kind")) kind = path_file_name(*text);
  return std::to_string(index) + "-" + safe_file_name(kind.value_or(""), "evidence") + "." +
         evidence_extension(member_or_null(item, "media_type"));
}

EvidencePlan plan_evidence(const Json& evidence) {
  EvidencePlan plan;
  if (!evidence.is_array()) return plan;
  std::set<std::int64_t> fetched;
  for (std::size_t i = 0; i < evidence.size(); ++i) {
    const Json& item = evidence[i];
    const std::int64_t index = evidence_index(item);
    EvidenceDownload download{i, index, evidence_file_name(index, item)};
    // insert tells whether the index was new, so the test and the marking are one step. With
    // indexes 1, 1, 5, 1, 5 the items at 0 and 2 are downloaded, and those at 1, 3 and 4 are set
    // aside.
    if (fetched.insert(index).second) {
      plan.downloads.push_back(std::move(download));
    } else {
      plan.taken.push_back(std::move(download));
    }
  }
  return plan;
}

Result<std::vector<std::filesystem::path>> download_evidence(const CommandContext& ctx, const std::string& run_id,
                                                             const EvidencePlan& plan,
                                                             const std::filesystem::path& dir) {
  // Made before the first request, so a directory that cannot be created fails without fetching
  // anything.
  WICK_TRY(create_output_dir(dir));
  const std::string path = journey_run_path(run_id);
  std::vector<std::filesystem::path> written;
  const ApiClient api(ctx.client);
  for (const EvidenceDownload& download : plan.downloads) {
    const std::string index = std::to_string(download.index);
    // The index is a printed integer, so it needs no encoding as a path segment.
    WICK_ASSIGN(std::string bytes, api.get_bytes(path + "/evidence/" + index));
    std::filesystem::path file = dir / download.file_name;
    Status saved = write_output_file(file, bytes);
    if (!saved) return named_by_server(std::move(saved).error(), "evidence " + index);
    written.push_back(std::move(file));
  }
  return written;
}

Status evidence_taken_error(const std::string& run_id, const EvidencePlan& plan) {
  if (plan.taken.empty()) return {};
  std::string items;
  for (const EvidenceDownload& taken : plan.taken) {
    if (!items.empty()) items += ", ";
    // The array position is given as well, because the index alone would also fit the item that
    // was downloaded.
    items += "evidence[" + std::to_string(taken.item) + "] (index " + std::to_string(taken.index) + ")";
  }
  items += plan.taken.size() == 1 ? " was not downloaded" : " were not downloaded";
  return reply_having(HttpMethod::Get, journey_run_path(run_id), "evidence on an index already taken: " + items);
}

}  // namespace wick
