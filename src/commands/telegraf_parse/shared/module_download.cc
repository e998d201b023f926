/*
 * Fetches WebAssembly modules through an on-disk cache and picks an agent version when none is
 * given. A small digest file per kind, version and component names a module file stored under its
 * own SHA-256, and that digest doubles as the entity tag of the conditional request. A 304 or a
 * failed send leads to the cached bytes, which are hashed again before use; a successful download
 * is stored and returned. The version choice is a separate path that ranks the groups of the agent
 * summary.
 */
#include "commands/telegraf_parse/shared/module_download.h"

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <span>

#include "api/api_client.h"
#include "api/http_message.h"
#include "api/path_segment.h"
#include "commands/framework/command_context.h"
#include "core/bounded_read.h"
#include "core/json.h"
#include "core/sha256.h"
#include "core/text.h"
#include "core/unicode.h"
#include "output/print.h"
#include "plugin/cache_file.h"
#include "plugin/plugin_limits.h"

namespace wick {
namespace {

namespace fs = std::filesystem;

// "HTTP {status}" of a reply whose status the download does not accept, a
// plain error (exit status 1).
Error http_status_error(std::uint16_t status) { return Error("HTTP " + std::to_string(status)); }

struct CacheEntry {
  std::string digest;
  fs::path module;
};

std::span<const std::uint8_t> as_bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The version becomes part of a file name, so path separators turn into underscores: "1.30/rc1"
// gives "1.30_rc1".
std::string file_name_version(std::string_view version) {
  std::string out(version);
  for (char& c : out) {
    if (c == '/' || c == '\\') c = '_';
  }
  return out;
}

// stat follows symbolic links, so a link to a regular file counts; a directory or a missing path
// does not.
bool is_regular(const fs::path& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A digest file holds one line of 64 hex digits.
constexpr std::size_t kDigestFileLimit = 4096;

// An unreadable, oversized or malformed digest file, or a module that is not a regular file, reads
// as no entry rather than an error, so the caller goes on with an unconditional request.
std::optional<CacheEntry> cache_entry(const fs::path& dir, const fs::path& digest_file) {
  auto text = read_file_within(digest_file, kDigestFileLimit);
  if (!text) return std::nullopt;
  std::string digest(trim(*text));
  // The digest is about to become a file name, so text such as "../x" has to be turned away before
  // the path is built.
  if (!is_sha256_hex(digest)) return std::nullopt;
  fs::path module = dir / (digest + ".wasm");
  if (!is_regular(module)) return std::nullopt;
  return CacheEntry{std::move(digest), std::move(module)};
}

// The cached bytes when they still hash to their digest. A stored module
// past the largest one compiled is no use: it counts as changed.
Result<std::optional<std::string>> intact_cached_module(const CacheEntry& entry) {
  auto read = read_file_within(entry.module, PluginLimits{}.module_bytes);
  if (!read && read.error().cause<FileTooLarge>() != nullptr) return std::optional<std::string>();
  // Other read failures are passed up as errors, not reported as a changed module.
  WICK_ASSIGN(std::string bytes, std::move(read));
  if (sha256_hex(bytes) != entry.digest) return std::optional<std::string>();
  return std::optional<std::string>(std::move(bytes));
}

// The module first, its digest second: a reader never finds a digest that
// names a missing or partly written module.
Status store_module(const fs::path& dir, const fs::path& digest_file, const std::string& bytes) {
  const std::string digest = sha256_hex(bytes);
  const std::string digest_line = digest + "\n";
  remove_stale_cache_temps(dir);
  WICK_TRY(write_cache_file(dir / (digest + ".wasm"), as_bytes(bytes), true));
  return write_cache_file(digest_file, as_bytes(digest_line), true);
}

Result<std::string> offline_module(const CommandContext& ctx, const CacheEntry& entry, const Error& cause) {
  WICK_ASSIGN(std::optional<std::string> bytes, intact_cached_module(entry));
  if (!bytes) {
    std::error_code ignored;
    // Without its module the digest file no longer makes an entry, so the next run asks
    // unconditionally. A failed removal does not alter the error returned.
    fs::remove(entry.module, ignored);
    return Error("offline (" + cause.to_string() + "); the cached module does not match its digest");
  }
  print_stderr_line(ctx, "offline (" + cause.to_string() + "); using the cached module");
  return std::move(*bytes);
}

bool is_success(std::uint16_t status) { return status >= 200 && status < 300; }

}  // namespace

std::vector<std::uint8_t> module_code(const std::string& bytes) { return {bytes.begin(), bytes.end()}; }

Result<std::string> fetch_wasm_module(const CommandContext& ctx, std::string_view kind, std::string_view version,
                                      std::string_view component) {
  const fs::path dir = ctx.cache_dir / "wasm";
  WICK_TRY(ensure_cache_dir(ctx.cache_dir, "wasm"));
  const fs::path digest_file =
      dir / (std::string(kind) + "-" + file_name_version(version) + "-" + std::string(component) + ".sha256");
  const std::optional<CacheEntry> entry = cache_entry(dir, digest_file);
  const std::string path = "/api/v1/catalog/" + std::string(kind) + "/" + encode_path_segment(version) + "/wasm/" +
                           encode_path_segment(component);
  ApiClient api(ctx.client);
  // A module is a download, not a JSON reply.
  auto module_get = [&path] {
    ApiRequest get(HttpMethod::Get, path);
    get.reply_limit = kDownloadReplyLimit;
    return get;
  };
  ApiRequest conditional = module_get();
  // The condition is sent only with a usable entry, so that a 304 can be answered from disk.
  if (entry) conditional.headers.emplace_back("if-none-match", "\"" + entry->digest + "\"");
  Result<ApiResponse> first = api.send_with_retry(conditional);
  // This branch is for a send that brought no reply; a refusal such as 404 goes on to the status
  // check below.
  if (!first) {
    if (!entry) return std::move(first).error();
    return offline_module(ctx, *entry, first.error());
  }
  ApiResponse response = std::move(*first);
  // A 304 carries no module. If there is no entry, or its bytes have changed, a second request
  // without the condition gets the module.
  if (response.status == 304) {
    if (entry) {
      WICK_ASSIGN(std::optional<std::string> bytes, intact_cached_module(*entry));
      if (bytes) return std::move(*bytes);
    }
    WICK_ASSIGN(response, api.send_checked(module_get()));
  }
  // A refused download is requested once more through send_checked to get its fuller error. If
  // that request succeeds, its body is dropped and the first status is reported: 404 then 200
  // gives "HTTP 404".
  if (!is_success(response.status)) {
    WICK_TRY(api.send_checked(module_get()));
    return http_status_error(response.status);
  }
  // Storing comes before the body is moved out, and a failed write ends the fetch with its error.
  WICK_TRY(store_module(dir, digest_file, response.body));
  return std::move(response.body);
}

std::optional<std::pair<std::int64_t, std::string>> version_count_of(const Json& group) {
  const Json& key = member_or_null(group, "key");
  const Json& version = member_or_null(key, "version");
  // Without a version there is nothing to choose, so the group is skipped; an odd count merely
  // ranks it as zero.
  if (!version.is_string() || version.get_ref<const std::string&>().empty()) return std::nullopt;
  return std::pair(int64_or_zero(member_or_null(group, "count")), version.get<std::string>());
}

Error no_agents_for_version_error(std::string_view kind) {
  return Error("no " + std::string(kind) + " agents to take the version from; give --version");
}

Result<std::string> agent_versions(const CommandContext& ctx, std::string_view kind) {
  ApiClient api(ctx.client);
  WICK_ASSIGN(
      Json summary,
      api.call(get_request("/api/v1/agents/summary?kind=" + std::string(kind) + "&group_by=version"), ObjectRead{}));
  const Json& groups = member_or_null(summary, "groups");
  // Pairs compare by count first, then by the version's bytes: (3, "1.9.0") beats (2, "2.0"), and
  // (2, "1.9.0") beats (2, "1.10.0").
  std::optional<std::pair<std::int64_t, std::string>> best;
  if (groups.is_array()) {
    for (const Json& group : groups) {
      auto pair = version_count_of(group);
      // The later of two equal pairs wins, hence >=.
      if (pair && (!best || *pair >= *best)) best = std::move(pair);
    }
  }
  if (!best) return no_agents_for_version_error(kind);
  return best->second;
}

Result<std::string> chosen_version(const CommandContext& ctx, const std::optional<std::string>& given,
                                   std::string_view kind) {
  // A given version costs no request and is taken as it stands, even when empty.
  if (given) return *given;
  return agent_versions(ctx, kind);
}

}  // namespace wick
