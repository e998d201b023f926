/*
 * Asks the server for the latest revision's number or one revision's archive, and hands each
 * failure up as a Result.
 */
#include "commands/spec/shared/revision_download.h"

#include "api/api_client.h"
#include "core/file_context.h"
#include "core/json.h"
#include "core/json_text.h"

namespace wick {

Result<std::int64_t> latest_revision(const ApiClient& client) {
  WICK_ASSIGN(Json reply, client.call(get_request("/api/v1/spec/revisions/latest"), ValueRead{}));
  const std::optional<std::int64_t> revision = int64_value(member_or_null(reply, "revision"));
  if (!revision) return Error("no revision in " + to_json_compact(reply));
  return *revision;
}

Result<SpecTree> download_revision_archive(const ApiClient& client, std::int64_t revision, const ArchiveLimits& limits,
                                           std::vector<std::string>* sparse_skipped) {
  const std::string path = "/api/v1/spec/revisions/" + std::to_string(revision) + "/archive";
  WICK_ASSIGN(std::string body, client.get_bytes(path, limits.body));
  // Only unpacking errors get the path put in front, as "reading /api/v1/spec/revisions/7/archive:
  // ..." for revision 7; a failed request has already returned with its own text.
  return with_reading_context(unpack_revision_archive(body, limits, sparse_skipped), path);
}

}  // namespace wick
