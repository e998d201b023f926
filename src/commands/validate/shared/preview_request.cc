/*
 * Builds the two halves of a preview request body. One half comes from disk: the working copy is
 * opened for reading, its changes are gathered in an overlay, checked for UTF-8 and turned into
 * rows beside the base revision. The other half comes from the server: a host's record is fetched
 * and reduced to one agent id, or to a kind, version and host name. Both report failure through
 * Result, so a caller can stop before it sends the preview.
 */
#include "commands/validate/shared/preview_request.h"

#include <set>
#include <string>

#include "api/api_client.h"
#include "api/http_message.h"
#include "api/path_segment.h"
#include "api/unreadable_reply.h"
#include "commands/agent/shared/agent_url_path.h"
#include "commands/changeset/shared/change_entries.h"
#include "commands/changeset/shared/utf8_contents.h"
#include "commands/framework/command_context.h"
#include "commands/framework/working_copy_access.h"
#include "core/json.h"
#include "grammar/command_def.h"
#include "grammar/matches.h"
#include "grammar/reader_errors.h"
#include "grammar/value_enums.h"
#include "workcopy/file_system.h"
#include "workcopy/open_working_copy.h"
#include "workcopy/overlay.h"
#include "workcopy/working_copy.h"

namespace wick {

ArgDef preview_kind_option() {
  return ArgDef::option("kind").one_of(possible_value_names<AgentKind>()).with_value_name("KIND");
}

Result<std::optional<AgentKind>> read_preview_kind(const Matches& m) {
  auto text = m.get_one("kind");
  if (!text) return std::optional<AgentKind>();
  auto kind = parse_value<AgentKind>(*text);
  if (!kind) return missing_value("kind");
  return std::optional<AgentKind>(*kind);
}

Json overlay_change_rows(const Overlay& changes) {
  std::vector<Json> rows;
  rows.reserve(changes.size());
  append_change_entries(changes, rows);
  return Json(std::move(rows));
}

Result<Json> preview_overlay(const CommandContext& ctx, bool base_only) {
  WICK_ASSIGN(std::optional<OpenedWorkingCopy> opened, open_working_copy_if_any(ctx, WorkingCopyAccess::Read));
  // Outside a working copy the result is an object without keys, not an error, so a caller can
  // still add its own keys and send it.
  if (!opened) return Json::object();
  // `wc` points into `opened`, which has to stay alive until the returned object is built.
  const WorkingCopy* wc = &opened->wc;
  Overlay changes;
  // With `base_only` the overlay stays empty, so `changes` is sent as an empty array and not left
  // out.
  if (!base_only) {
    WICK_ASSIGN(changes, working_copy_changes(*wc, real_file_system(), &opened->lock));
    WICK_TRY(require_utf8_contents(changes));
  }
  return Json{{"base_revision", wc->base.revision}, {"changes", overlay_change_rows(changes)}};
}

std::vector<Json> agents_of_kind(const Json& agents, std::string_view kind) {
  std::vector<Json> out;
  // A host record without an agent array simply has no matches; an entry whose kind is absent or
  // not text is passed over in the same way.
  if (!agents.is_array()) return out;
  for (const Json& agent : agents) {
    const Json& k = member_or_null(agent, "kind");
    if (k.is_string() && k.get_ref<const std::string&>() == kind) out.push_back(agent);
  }
  return out;
}

Result<Json> resolve_preview_agent(const CommandContext& ctx, std::string_view host, std::optional<AgentKind> kind,
                                   const std::optional<std::string>& version) {
  ApiClient api(ctx.client);
  // The host is encoded as a single segment, so a slash in it cannot lead to another route.
  const std::string path = "/api/v1/hosts/" + encode_path_segment(host);
  WICK_ASSIGN(Json record, api.call(get_request(path), ObjectRead{}));
  const Json& agents = member_or_null(record, "agents");
  std::string kind_name;
  if (kind) {
    kind_name = std::string(fmt_agent_kind(*kind));
  } else {
    // The set folds repeats: three agents of one kind leave one name and are accepted, while two
    // kinds leave two names and nothing to choose between them.
    std::set<std::string> kinds;
    if (agents.is_array()) {
      for (const Json& agent : agents) {
        const Json& k = member_or_null(agent, "kind");
        if (k.is_string()) kinds.insert(k.get<std::string>());
      }
    }
    if (kinds.empty()) return Error("host " + std::string(host) + " has no agents; give --kind");
    if (kinds.size() > 1) return Error("host " + std::string(host) + " has several agent kinds; give --kind");
    kind_name = *kinds.begin();
  }
  const std::vector<Json> matching = agents_of_kind(agents, kind_name);
  // A kind given by the caller may match no agent at all. That is no error here: like two or more
  // matches, it falls through to the target by kind, version and host.
  if (!version && matching.size() == 1) {
    WICK_ASSIGN(std::string id, agent_id(matching.front(), host));
    return Json{{"agent_id", std::move(id)}};
  }
  // The host goes by the name its record gives, which the preview would
  // otherwise send as null.
  const Json& name = member_or_null(record, "name");
  if (!name.is_string() || name.get_ref<const std::string&>().empty())
    return reply_having(HttpMethod::Get, path, "no name");
  return Json{{"agent_kind", kind_name}, {"agent_version", version ? Json(*version) : Json(nullptr)}, {"host", name}};
}

}  // namespace wick
