#include "commands/inventory/shared/push_from_file.h"

#include <filesystem>

#include "api/api_client.h"
#include "commands/connection/shared/connection_run_text.h"
#include "commands/connection/shared/push_effect_text.h"
#include "commands/connection/shared/run_held.h"
#include "commands/framework/arg_files.h"
#include "commands/framework/command_context.h"
#include "core/json.h"
#include "core/text.h"
#include "output/cell_text.h"
#include "output/render_frame.h"

namespace wick {
namespace {

bool is_csv_extension(std::string_view ext) { return equal_ignoring_ascii_case(ext, "csv"); }

// The server decides whether a push is held; the client only reports it.
bool dry_run_held(const Json& reply) {
  const Json& exceeded = member_or_null(reply, "exceeded");
  return exceeded.is_array() && !exceeded.empty();
}

}  // namespace

std::string_view push_content_type(std::string_view file) {
  const std::size_t slash = file.find_last_of('/');
  const std::string_view name = slash == std::string_view::npos ? file : file.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return "application/json";
  return is_csv_extension(name.substr(dot + 1)) ? "text/csv" : "application/json";
}

Result<int> push_from_file(const CommandContext& ctx, std::string_view resource_path, const std::string& file,
                           bool dry_run) {
  const std::string path = (ctx.cwd / file).string();
  WICK_ASSIGN(std::string body, read_text_file(path));

  const std::string target = std::string(resource_path) + "/push" + (dry_run ? "?dry_run=true" : "");
  ApiRequest request(HttpMethod::Post, target);
  request.headers.emplace_back("content-type", std::string(push_content_type(file)));
  request.body = std::move(body);
  // A 202 is a reply like any other here: the run it reports is printed,
  // never waited for.
  // The effect or the run is read by its members, and the status with it.
  WICK_ASSIGN(const Json reply, ApiClient(ctx.client).call(std::move(request), ObjectRead{}));

  if (dry_run) {
    const bool held = dry_run_held(reply);
    WICK_TRY(render_push_effect(ctx, reply, held));
    return held ? 3 : 0;
  }
  WICK_TRY(render_connection_run(ctx, reply));
  // Printed first: the run is the server's, whatever its state reads as.
  WICK_ASSIGN(const bool held, run_is_held(reply));
  return held ? 3 : 0;
}

Status render_push_effect(const CommandContext& ctx, const Json& reply, bool held) {
  return render_reply(ctx, reply, [&] {
    std::string text = format_push_effect(member_or_null(reply, "effect"));
    if (held) {
      text += "would be held: exceeds " + value_text(member_or_null(reply, "exceeded")) + " (decided by " +
              field_text(reply, "approver") + ")\n";
    }
    return text;
  });
}

Status render_connection_run(const CommandContext& ctx, const Json& reply) {
  return render_reply(ctx, reply, [&] { return format_connection_run(reply); });
}

}  // namespace wick
