#include "cli/login.h"

#include "api/http_client.h"
#include "api/plain_http.h"
#include "cli/config.h"
#include "cli/environment.h"
#include "cli/login_check.h"
#include "commands/framework/terminal_echo.h"
#include "core/json.h"
#include "core/text.h"
#include "core/unicode.h"
#include "output/print.h"
#include "output/terminal_text.h"

namespace wick {
namespace {

Result<std::string> checked_utf8(std::string text) {
  if (!is_valid_utf8(text)) return Error("stream did not contain valid UTF-8");
  return text;
}

Result<std::filesystem::path> absolute_path(const std::filesystem::path& path, const std::filesystem::path& cwd) {
  // The grammar refuses an empty path; this is only a guard.
  if (path.empty()) return Error("cannot make an empty path absolute");
  // Like the system's full-path rule: "." components and repeated
  // separators go, ".." stays (a symbolic link may stand before it).
  std::filesystem::path out = path.is_absolute() ? path.root_path() : cwd;
  for (const std::filesystem::path& part : path.relative_path()) {
    if (!part.empty() && part != ".") out /= part;
  }
  if (path.native().ends_with('/') && !out.native().ends_with('/')) out += "/";
  return out;
}

// " in tenant {slug}", " on the platform" or nothing.
std::string whose_suffix(const Json& me) {
  const Json& slug = member_or_null(member_or_null(me, "tenant"), "slug");
  if (slug.is_string()) return " in tenant " + slug.get<std::string>();
  const Json& platform = member_or_null(me, "platform");
  if (platform.is_boolean() && platform.get<bool>()) return " on the platform";
  return "";
}

}  // namespace

Result<std::string> prompt_token(ProcessIo& io, std::string_view prompt) {
  if (io.stdin_is_terminal) {
    std::string line;
    {
      // Echo goes off before the prompt appears: whatever is typed as soon
      // as the prompt shows must not reach the screen.
      TerminalEchoOff quiet(0);
      WICK_TRY(io.stderr->write_all(prompt));
      WICK_TRY(io.stderr->flush());
      WICK_ASSIGN(line, read_line(*io.stdin));
    }
    WICK_TRY(io.stderr->write_all("\n"));
    WICK_ASSIGN(line, checked_utf8(std::move(line)));
    return std::string(trim(line));
  }
  WICK_ASSIGN(std::string text, read_standard_input(*io.stdin));
  WICK_ASSIGN(text, checked_utf8(std::move(text)));
  std::string_view line = text;
  if (auto lf = line.find('\n'); lf != std::string_view::npos) {
    line = line.substr(0, lf);
    if (line.ends_with('\r')) line.remove_suffix(1);
  }
  return std::string(trim(line));
}

std::string default_context_name(std::string_view server) {
  auto scheme_end = server.find("://");
  if (scheme_end == std::string_view::npos) return std::string(server);
  std::string_view authority = server.substr(scheme_end + 3);
  authority = authority.substr(0, authority.find_first_of("/?#"));
  if (auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  std::string_view host;
  if (authority.starts_with('[')) {
    auto close = authority.find(']');
    if (close == std::string_view::npos) return std::string(server);
    host = authority.substr(0, close + 1);
  } else {
    host = authority.substr(0, authority.find(':'));
    // Characters no host may hold: the URL would not parse.
    if (host.find_first_of(" \t<>\\^|%[]") != std::string_view::npos) return std::string(server);
  }
  if (host.empty()) return std::string(server);
  return ascii_lower(host);
}

Status run_login(const LoginArgs& args, ProcessIo& io, const Environment& env) {
  std::string server = args.server;
  while (server.ends_with('/')) server.pop_back();
  if (!server.starts_with("https://") && !server.starts_with("http://")) {
    return Error("--server must be an http(s) URL");
  }
  WICK_ASSIGN(std::string token, prompt_token(io, "API token (" + std::string(kApiTokenPrefix) + "…): "));
  if (token.size() < 4 || !token.starts_with(kApiTokenPrefix)) {
    return Error("an API token starts with " + std::string(kApiTokenPrefix));
  }
  std::optional<std::filesystem::path> ca_cert = env.ca_cert;
  if (args.ca_cert) {
    WICK_ASSIGN(ca_cert, absolute_path(*args.ca_cert, io.cwd));
  }
  if (const std::optional<std::string> host = plain_http_host(server)) {
    print_stderr_line(*io.stderr, plain_http_warning(*host));
  }
  // Kept as given; read, when relative, below the run's working directory.
  std::optional<std::filesystem::path> ca_file;
  if (ca_cert) ca_file = located_in(io.cwd, *ca_cert);
  WICK_ASSIGN(Json me, check_login(server, token, ca_file));

  std::string name = args.name ? *args.name : default_context_name(server);
  WICK_ASSIGN(Config config, load_config(env.config_path, io.cwd));
  insert_context(config, name, Ctx{server, token, ca_cert});
  WICK_TRY(save_config(config, env, io.cwd));

  const Json& display_name = member_or_null(me, "display_name");
  std::string who = display_name.is_string() ? display_name.get<std::string>() : "?";
  // The name and the tenant are the server's; the URL and the context name
  // were typed here.
  return io.stdout->write_all("logged in to " + url_for_display(server) + " as " +
                              terminal_text(who + whose_suffix(me)) + "; context " + name + "\n");
}

}  // namespace wick
