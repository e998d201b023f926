#include "commands/changeset/submit_working_copy.h"

#include <string>
#include <utility>
#include <vector>

#include "api/api_client.h"
#include "api/api_error.h"
#include "api/http_message.h"
#include "api/idempotency_key.h"
#include "api/path_segment.h"
#include "api/reply_id.h"
#include "api/resource_paths.h"
#include "api/unreadable_reply.h"
#include "commands/changeset/changeset_render.h"
#include "commands/changeset/shared/change_entries.h"
#include "commands/changeset/shared/utf8_contents.h"
#include "commands/changeset/validation_wait.h"
#include "commands/framework/command_context.h"
#include "commands/framework/working_copy_access.h"
#include "commands/framework/written_reply.h"
#include "core/json.h"
#include "core/json_text.h"
#include "core/object_id.h"
#include "core/unicode.h"
#include "output/print.h"
#include "output/terminal_text.h"
#include "workcopy/change_set_ref.h"
#include "workcopy/file_system.h"
#include "workcopy/open_working_copy.h"
#include "workcopy/overlay.h"
#include "workcopy/pending_submit.h"
#include "workcopy/spec_tree_files.h"
#include "workcopy/working_copy.h"

namespace wick {
namespace {

constexpr std::string_view kChangeSets = "/api/v1/change-sets";

// The paths of the open change set's file listing, every page of it: the
// first request is exactly "{cs}/files?include_content=false" (the server's
// page size), a later one only when the reply names a next cursor. A file
// listed without a path is refused: putting "" back to the base would send
// a change the working copy never held.
Result<std::vector<std::string>> listed_paths(const ApiClient& api, const std::string& cs) {
  const std::string target = cs + "/files?include_content=false";
  WICK_ASSIGN(const Json listing, api.list_all(target, std::nullopt));
  std::vector<std::string> paths;
  for (const Json& item : member_or_null(listing, "items")) {
    const Json& path = member_or_null(item, "path");
    if (!path.is_string() || path.get_ref<const std::string&>().empty()) {
      return reply_having(HttpMethod::Get, target, "an item without a path");
    }
    paths.push_back(path.get<std::string>());
  }
  return paths;
}

// Brings the open change set in line with the overlay and the fields, and
// gives it as read afterwards.
Result<Json> update_change_set(const ApiClient& api, const std::string& cs, const Json& open, const WorkingCopy& wc,
                               const Overlay& overlay, const SpecTree& base, const std::string& title,
                               const std::optional<std::string>& external_ref) {
  const auto open_base = int64_value(member_or_null(open, "base_revision"));
  if (!open_base || *open_base != wc.base.revision) {
    WICK_TRY(
        api.call(json_request(HttpMethod::Post, cs + "/rebase", Json{{"onto", wc.base.revision}}), ConfirmedWrite{}));
  }
  WICK_ASSIGN(std::vector<std::string> listed, listed_paths(api, cs));
  // A file the change set still holds but the working copy no longer
  // changes goes back to its base content (absent when the base lacks it),
  // after the overlay's own entries and in the server's order.
  std::vector<Json> entries;
  append_change_entries(overlay, entries);
  for (const std::string& path : listed) {
    if (overlay.count(path)) continue;
    const auto it = base.find(path);
    Overlay back;
    back.emplace(path, it == base.end() ? std::nullopt : std::optional<std::string>(it->second));
    WICK_TRY(require_utf8_contents(back));
    append_change_entries(back, entries);
  }
  if (!entries.empty())
    WICK_TRY(api.call(json_request(HttpMethod::Patch, cs + "/files", Json{{"changes", Json(std::move(entries))}}),
                      ConfirmedWrite{}));
  Json fields = Json::object();
  if (!is_text(member_or_null(open, "title"), title)) fields["title"] = title;
  if (external_ref && !is_text(member_or_null(open, "external_ref"), *external_ref)) {
    fields["external_ref"] = *external_ref;
  }
  if (!fields.empty()) WICK_TRY(api.call(json_request(HttpMethod::Patch, cs, fields), ConfirmedWrite{}));
  return api.call(get_request(cs), ObjectRead{});
}

// POSTs the new change set with the idempotency key recorded for it, which
// a run killed before the answer recorded too. The record goes once the
// server has answered for good: with the change set (after base.json
// records it), or with a refusal; a lost connection or a server error
// keeps it for the next run.
Result<Json> create_change_set(const ApiClient& api, const WorkingCopy& wc, const Json& body, bool& repeated) {
  WICK_ASSIGN(PendingSubmit pending,
              begin_pending_submit(wc, std::string(kChangeSets), new_idempotency_key(), real_file_system()));
  repeated = pending.repeated;
  ApiRequest post(HttpMethod::Post, std::string(kChangeSets));
  post.headers.emplace_back("idempotency-key", pending.idempotency_key);
  Result<Json> created = api.call(with_json_body(std::move(post), body), ValueRead{});
  if (!created) {
    const ApiError* refusal = created.error().cause<ApiError>();
    if (refusal && refusal->status < 500) WICK_TRY(clear_pending_submit(wc, real_file_system()));
  }
  return created;
}

// The server created the change set, but its reply gives no id this
// working copy could record it by, and the next submit creates another:
// `refusal` says so, followed by which one it is and how to close it.
Error created_but_unrecorded(const Error& refusal, const Json& change_set) {
  const std::optional<std::int64_t> number = int64_value(member_or_null(change_set, "number"));
  std::string text = refusal.to_string() + "\nThe server created the change set all the same";
  if (number) text += ", as CS-" + std::to_string(*number);
  text += ", but this working copy cannot record it, so the next `wickctl changeset submit` creates another. ";
  text += number ? "Close this one with `wickctl changeset close " + std::to_string(*number) + "`."
                 : "Find it with `wickctl changeset list --mine` and close it with `wickctl changeset close NUMBER`.";
  return Error(std::move(text));
}

// The requests of a submit that name the change set, the validation's POST
// (with its body and the idempotency key the client adds) and the file
// listing's GET, the longest of all: the heads their id must leave within
// what the transport sends.
std::vector<ApiRequest> requests_naming(const std::string& id) {
  const std::string cs = change_set_path(id);
  ApiRequest validate = json_request(HttpMethod::Post, cs + "/validate", Json::object());
  validate.headers.emplace_back("idempotency-key", new_idempotency_key());
  return {std::move(validate), get_request(cs + "/files?include_content=false")};
}

// The id a reply gives, which every later request about the change set
// names and base.json keeps for the commands after this one: one that no
// request can carry would stop each of them, so it is refused before it is
// recorded, as an id that names no object is.
Result<std::string> sendable_id(const ApiClient& api, Result<std::string> id, HttpMethod method,
                                std::string_view target) {
  if (!id) return id;
  for (const ApiRequest& request : requests_naming(*id)) {
    const Status fits = api.transport().check_head(request);
    if (!fits) {
      return reply_having(method, target,
                          "an id of " + std::to_string(id->size()) +
                              " bytes, too long for the requests that name it: " + fits.error().chain().back());
    }
  }
  return id;
}

ChangeSetRef ref_of(const Json& change_set, const std::string& id) {
  ChangeSetRef ref;
  ref.id = id;
  ref.number = int64_value(member_or_null(change_set, "number")).value_or(0);
  const Json& state = member_or_null(change_set, "state");
  if (state.is_string()) ref.state = state.get<std::string>();
  return ref;
}

// Sets the state the submit returned on the recorded change set, under the
// lock again: another command may have changed base.json meanwhile, and
// only the same change set gets the state.
Status record_submitted_state(const CommandContext& ctx, const std::string& id, const Json& state) {
  WICK_ASSIGN(OpenedWorkingCopy opened, open_working_copy(ctx, WorkingCopyAccess::Write));
  std::optional<ChangeSetRef>& recorded = opened.wc.base.change_set;
  if (!recorded || recorded->id != id) return {};
  recorded->state = state.is_string() ? std::optional<std::string>(state.get<std::string>()) : std::nullopt;
  return write_base_info(opened.wc, real_file_system());
}

}  // namespace

Result<int> submit_working_copy(const CommandContext& ctx, const std::string& title,
                                const std::optional<std::string>& external_ref) {
  WICK_ASSIGN(OpenedWorkingCopy opened, open_working_copy(ctx, WorkingCopyAccess::Write));
  WorkingCopy& wc = opened.wc;
  WICK_ASSIGN(Overlay overlay, working_copy_changes(wc, real_file_system(), &opened.lock));
  WICK_ASSIGN(SpecTree base, read_base_tree(wc, real_file_system()));
  WICK_TRY(require_utf8_contents(overlay));
  ApiClient api(ctx.client);

  std::optional<Json> open;
  std::string id;
  if (wc.base.change_set && is_object_id(wc.base.change_set->id)) {
    id = wc.base.change_set->id;
    WICK_ASSIGN(std::optional<Json> recorded, api.get_optional(change_set_path(id)));
    if (recorded && !is_text(member_or_null(*recorded, "state"), "merged") &&
        !is_text(member_or_null(*recorded, "state"), "closed")) {
      open = std::move(recorded);
    }
  }

  Json change_set;
  if (!open) {
    if (overlay.empty()) return Error("nothing to submit: the working copy has no changes");
    std::vector<Json> entries;
    append_change_entries(overlay, entries);
    const Json body{{"base_revision", wc.base.revision},
                    {"changes", Json(std::move(entries))},
                    {"external_ref", external_ref ? Json(*external_ref) : Json(nullptr)},
                    {"title", title}};
    bool repeated = false;
    WICK_ASSIGN(change_set, create_change_set(api, wc, body, repeated));
    Result<std::string> new_id =
        sendable_id(api, reply_id(change_set, HttpMethod::Post, kChangeSets), HttpMethod::Post, kChangeSets);
    if (!new_id) {
      WICK_TRY(clear_pending_submit(wc, real_file_system()));
      return created_but_unrecorded(new_id.error(), change_set);
    }
    id = std::move(*new_id);
    // The key of a killed run may bring back the change set that run
    // created, with that run's files: it is brought in line like an open one.
    if (repeated) {
      const Json created = change_set;
      WICK_ASSIGN(change_set,
                  update_change_set(api, change_set_path(id), created, wc, overlay, base, title, external_ref));
    }
  } else {
    // From here on the id the server gives names the change set; without
    // one the recorded id still does. One that is no id is refused, as in
    // any reply.
    const Json& open_id = member_or_null(*open, "id");
    if (open_id.is_string() && !open_id.get_ref<const std::string&>().empty()) {
      const std::string target = change_set_path(id);
      WICK_ASSIGN(id, sendable_id(api, reply_id(*open, HttpMethod::Get, target), HttpMethod::Get, target));
    }
    WICK_ASSIGN(change_set, update_change_set(api, change_set_path(id), *open, wc, overlay, base, title, external_ref));
  }
  const std::string cs = change_set_path(id);

  wc.base.change_set = ref_of(change_set, id);
  WICK_TRY(write_base_info(wc, real_file_system()));
  WICK_TRY(clear_pending_submit(wc, real_file_system()));
  // The working copy is free for other commands while the server validates.
  opened.lock.release();
  const std::int64_t number = wc.base.change_set->number;
  const Json& files_changed = member_or_null(change_set, "files_changed");
  print_stderr_line(ctx, "CS-" + std::to_string(number) + ": " + to_json_compact(files_changed) + " file(s)");
  if (files_changed.is_number_integer() && files_changed == 0) {
    return Error("nothing to submit: CS-" + std::to_string(number) + " has no changes against r" +
                 std::to_string(wc.base.revision));
  }

  WICK_ASSIGN(Json operation, api.call(json_request(HttpMethod::Post, cs + "/validate", Json::object()), ObjectRead{}));
  if (ctx.no_wait) {
    if (ctx.json) {
      WICK_TRY(print_json(ctx, Json{{"change_set", change_set}, {"operation", operation}}));
    } else {
      WICK_TRY(print_outside_text(
          ctx, "CS-" + std::to_string(number) + ": validating, operation " +
                   single_line(string_or(member_or_null(operation, "id"))) + "; submit again to submit\n" +
                   change_set_link(api.transport(), member_or_null(change_set, "number")) + "\n"));
    }
    return 0;
  }
  WICK_TRY(wait_validation(ctx, operation));
  WICK_ASSIGN(Json validated, api.call(get_request(cs), ObjectRead{}));
  if (!validation_passed(validated)) {
    if (ctx.json) {
      WICK_TRY(print_json(ctx, validated));
    } else {
      WICK_TRY(print_outside_text(ctx, format_change_set_validation(validated, false)));
    }
    return 3;
  }
  // The state it returns is recorded in base.json: read in both modes.
  WICK_ASSIGN(Json submitted, api.call(json_request(HttpMethod::Post, cs + "/submit",
                                                    Json{{"digest", member_or_null(validated, "digest")}}),
                                       ObjectRead{}));
  WICK_TRY(record_submitted_state(ctx, id, member_or_null(submitted, "state")));
  WICK_TRY(render_submit(ctx, submitted, change_set_link(api.transport(), member_or_null(submitted, "number"))));
  return 0;
}

}  // namespace wick
