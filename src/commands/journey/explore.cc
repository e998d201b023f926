/*
 * Runs the journey explore commands against the server's exploration sessions. run_explore_command
 * picks the run_one overload for the command's type. Do, snapshot and stop first settle which
 * session they mean through pick_explore_session, as no session id is remembered between commands.
 * Start, do and snapshot end in write_screenshot, which saves the picture, prints the reply and
 * takes the exit code from it; the others give 0 once their work succeeds. The first error ends a
 * command and is returned to the caller.
 */
#include "commands/journey/explore.h"

#include <filesystem>
#include <optional>
#include <string>
#include <variant>

#include "api/api_client.h"
#include "api/http_message.h"
#include "api/reply_id.h"
#include "api/unreadable_reply.h"
#include "commands/framework/arg_files.h"
#include "commands/framework/command_context.h"
#include "commands/framework/listing_fetch.h"
#include "commands/framework/written_reply.h"
#include "commands/journey/journey_file.h"
#include "commands/journey/journey_render.h"
#include "commands/journey/output_file.h"
#include "commands/journey/viewport.h"
#include "core/base64.h"
#include "core/json.h"
#include "grammar/usage_error.h"
#include "output/print.h"
#include "output/terminal_text.h"

namespace wick {
namespace {

constexpr const char* kSessions = "/api/v1/explore-sessions";

// The id is encoded as a single segment, so a slash in it cannot lead to another resource.
std::string session_path(const std::string& id) { return std::string(kSessions) + "/" + encode_path_segment(id); }

// The start request's body; usage errors before any request except the
// reading of a --journey file.
Result<Json> explore_start_body(const CommandContext& ctx, const ExploreStart& start) {
  // The body is built in layers: defaults first, then the journey file, then the flags, so a later
  // layer replaces what an earlier one set.
  Json body = Json::object();
  body["allow_hosts"] = start.allow;
  // The server is only told whether a picture is wanted; the file name stays on this side.
  body["screenshot"] = start.screenshot.has_value();
  if (start.journey) {
    WICK_ASSIGN(JourneyFile file, load_journey_file(ctx, *start.journey));
    // Relies on the loaded document being a journey: std::get throws when the variant holds
    // another type.
    const Journey& journey = std::get<Journey>(file.spec.document.spec);
    if (journey.browser) {
      body["start_url"] = journey.browser->startUrl;
      Json hosts = journey.browser->allowHosts;
      // Hosts are added up, not replaced: a file allowing "a" with a flag allowing "b" sends ["a",
      // "b"]. Without a browser section, the list set from the flags above stands.
      for (const std::string& host : start.allow) hosts.push_back(host);
      body["allow_hosts"] = std::move(hosts);
      if (journey.browser->viewport) body["viewport"] = viewport_to_json(*journey.browser->viewport);
    }
    if (journey.desktop) body["app"] = journey.desktop->app;
  }
  // A target given by flag drops the other kind, which the journey file may have set. The app is
  // applied last, so with both a URL and an app only the app is sent.
  if (start.url) {
    body["start_url"] = *start.url;
    body.erase("app");
  }
  if (start.app) {
    body["app"] = *start.app;
    body.erase("start_url");
  }
  // Checked after all layers are merged, since a journey file with neither a browser nor a desktop
  // section also leaves no target.
  if (!body.contains("start_url") && !body.contains("app")) {
    return usage_error("journey explore start needs URL, --app NAME or --journey FILE");
  }
  if (start.viewport) {
    WICK_ASSIGN(body["viewport"], parse_viewport(*start.viewport));
  }
  if (start.runner) body["runner"] = *start.runner;
  return body;
}

// The session `--session` names, else the user's one open session (a GET of
// the session list); none or several are usage errors. A session listed
// without an id is refused: its requests would go to the sessions
// collection itself ("/explore-sessions//do", a DELETE of them all).
Result<std::string> pick_explore_session(const CommandContext& ctx, const std::optional<std::string>& session) {
  // A named session is used as given, without asking for the list, so an unknown id shows up only
  // in the request that uses it.
  if (session) return *session;
  WICK_ASSIGN(Json reply, ApiClient(ctx.client).call(get_request(kSessions), ListingRead{}));
  const Json& items = member_or_null(reply, "items");
  // A reply whose `items` is missing or no array counts as no open session.
  const std::size_t count = items.is_array() ? items.size() : 0;
  if (count == 0) return usage_error("no open exploration session: journey explore start URL");
  if (count > 1) {
    return usage_error(std::to_string(count) + " open exploration sessions: pass --session (journey explore list)");
  }
  if (const std::string* id = id_text(items[0])) return *id;
  return reply_having(HttpMethod::Get, kSessions, "an item without an id");
}

// Saves the reply's `screenshot` (Base64) to `file` joined to the current
// directory, making its parent directories; nothing when the reply has no
// screenshot text or no file was given. Gives the path written.
Result<std::optional<std::filesystem::path>> save_screenshot_file(const CommandContext& ctx, const Json& reply,
                                                                  const std::optional<std::string>& file) {
  const Json& screenshot = member_or_null(reply, "screenshot");
  if (!reply.is_object() || !screenshot.is_string() || !file) return std::optional<std::filesystem::path>();
  // Joining with an absolute `file` gives that file itself, not a path under the current
  // directory.
  std::filesystem::path path = ctx.cwd / *file;
  if (path.has_parent_path()) WICK_TRY(create_output_dir(path.parent_path()));
  // Decoded before the write, so text that is not valid Base64 leaves a file already at that path
  // as it was.
  std::optional<std::string> bytes = base64_decode(screenshot.get_ref<const std::string&>());
  if (!bytes) return Error("screenshot: not valid Base64");
  WICK_TRY(write_output_file(path, *bytes));
  return std::optional<std::filesystem::path>(std::move(path));
}

// Saves the screenshot, prints the reply (with `screenshot_file` in JSON
// mode, a "wrote" line in table mode) and gives 0 when it passed, else 3.
Result<int> write_screenshot(const CommandContext& ctx, Json reply, const std::optional<std::string>& file) {
  // Saved before printing because both output modes name the written path; a failed save therefore
  // ends the command before the reply is printed.
  WICK_ASSIGN(std::optional<std::filesystem::path> saved, save_screenshot_file(ctx, reply, file));
  if (ctx.json) {
    // Setting a key would throw on a reply such as an array. `saved` holds a path only when the
    // reply is an object, which save_screenshot_file checks.
    if (saved) reply["screenshot_file"] = saved->string();
    WICK_TRY(print_json(ctx, reply));
  } else {
    WICK_TRY(print_outside_text(ctx, render_explore_reply(reply)));
    if (saved) WICK_TRY(print_line(ctx, "wrote " + saved->string()));
  }
  // Worked out after printing, so the reply of a failed step is still shown.
  return journey_exit_code(reply);
}

Json fragment_body(std::string script, const std::optional<std::string>& screenshot) {
  return Json{{"script", std::move(script)}, {"screenshot", screenshot.has_value()}};
}

// The common path of do and snapshot. The session is settled first, so nothing is posted when none
// can be chosen. `screenshot` serves twice: its presence asks the server for a picture, its value
// says where to save it.
Result<int> send_fragment(const CommandContext& ctx, const std::optional<std::string>& session, std::string script,
                          const std::optional<std::string>& screenshot) {
  WICK_ASSIGN(std::string id, pick_explore_session(ctx, session));
  WICK_ASSIGN(Json reply, ApiClient(ctx.client)
                              .call(json_request(HttpMethod::Post, session_path(id) + "/do",
                                                 fragment_body(std::move(script), screenshot)),
                                    ObjectRead{}));
  return write_screenshot(ctx, std::move(reply), screenshot);
}

Result<int> run_one(const CommandContext& ctx, const ExploreStart& c) {
  WICK_ASSIGN(Json body, explore_start_body(ctx, c));
  WICK_ASSIGN(Json reply, ApiClient(ctx.client).call(json_request(HttpMethod::Post, kSessions, body), ObjectRead{}));
  return write_screenshot(ctx, std::move(reply), c.screenshot);
}

Result<int> run_one(const CommandContext& ctx, const ExploreDo& c) {
  // The two are equal when both are given or neither is, so this one test refuses both mistakes.
  if (c.script.has_value() == c.file.has_value()) return usage_error("journey explore do needs SCRIPT or --file F");
  std::string script;
  if (c.script) {
    script = *c.script;
  } else {
    WICK_ASSIGN(script, read_text_file((ctx.cwd / *c.file).string()));
  }
  return send_fragment(ctx, c.session, std::move(script), c.screenshot);
}

// A snapshot is a do request with an empty script, so it shares that command's printing, saving
// and exit code.
Result<int> run_one(const CommandContext& ctx, const ExploreSnapshot& c) {
  return send_fragment(ctx, c.session, "", c.screenshot);
}

Result<int> run_one(const CommandContext& ctx, const ExploreStop& c) {
  WICK_ASSIGN(std::string id, pick_explore_session(ctx, c.session));
  WICK_TRY(ApiClient(ctx.client).call(ApiRequest(HttpMethod::Delete, std::string(session_path(id))), ConfirmedWrite{}));
  // In JSON mode a successful stop prints nothing here. The id may come from the server's list, so
  // it is made a single line before it is shown.
  if (!ctx.json) WICK_TRY(print_outside_text(ctx, "stopped " + single_line(id) + "\n"));
  return 0;
}

Result<int> run_one(const CommandContext& ctx, const ExploreList&) {
  WICK_TRY(fetch_and_print_reply_listing(ctx, kSessions, explore_session_columns()));
  return 0;
}

Result<int> run_one(const CommandContext& ctx, const ExploreRunners&) {
  WICK_TRY(fetch_and_print_reply_listing(ctx, "/api/v1/explore-runners", explore_runner_columns()));
  return 0;
}

Result<int> run_one(const CommandContext& ctx, const ExplorePair&) {
  // With ConfirmedWrite the call gives a WriteReply rather than plain JSON, so it passes through
  // shown_write before it is rendered.
  WICK_ASSIGN(WriteReply reply,
              ApiClient(ctx.client)
                  .call(json_request(HttpMethod::Post, "/api/v1/explore-pairings", Json::object()), ConfirmedWrite{}));
  WICK_TRY(render_pairing(ctx, shown_write(ctx, reply)));
  return 0;
}

}  // namespace

// A command type added to ExploreCommand needs a run_one overload that accepts it, or this visit
// does not compile.
Result<int> run_explore_command(const CommandContext& ctx, const ExploreCommand& command) {
  return std::visit([&](const auto& c) { return run_one(ctx, c); }, command);
}

}  // namespace wick
