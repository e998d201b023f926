/*
 * Defines, reads and runs the `catalog` commands. The grammar is added first; the reader then
 * turns the matches into a CatalogCommand inside a std::any, and the runner unpacks it and picks
 * the run_one overload for its type. Both overloads settle the version before they build the
 * plug-in path, asking the server for its bundle list only when no version was given.
 */
#include "commands/catalog/catalog_family.h"

#include <algorithm>
#include <vector>

#include "api/api_client.h"
#include "api/path_with_query.h"
#include "commands/catalog/bundle_version.h"
#include "commands/catalog/catalog_render.h"
#include "commands/framework/command_context.h"
#include "commands/framework/listing_fetch.h"
#include "core/json.h"
#include "grammar/command_def.h"
#include "grammar/matches.h"
#include "grammar/reader_errors.h"
#include "grammar/value_enums.h"

namespace wick {
namespace {

// Has no default: an absent version is what leads to the bundle lookup.
ArgDef version_option() { return ArgDef::option("version").with_value_name("VERSION"); }

// Limits an argument to the names of AgentKind, for the option of `search` and the positional of
// `show` alike.
ArgDef kind_values(ArgDef arg) { return arg.one_of(possible_value_names<AgentKind>()); }

// The kind's name goes into the path as it is: the five names need no
// encoding.
std::string plugins_path(AgentKind kind, std::string_view version) {
  // The version may be free text from the command line, so it is encoded as one segment: "1.0
  // +x/y" becomes "1.0%20%2Bx%2Fy" and adds no path level.
  return "/api/v1/catalog/" + std::string(fmt_agent_kind(kind)) + "/" + encode_path_segment(version) + "/plugins";
}

// The highest version among the bundles of `kind` in the server's one
// bundle list; "no catalog bundle for {kind}" when there is none.
Result<std::string> resolve_catalog_bundle(const CommandContext& ctx, AgentKind kind) {
  WICK_ASSIGN(Json reply, ApiClient(ctx.client).call(get_request("/api/v1/catalog/bundles"), ListingRead{}));
  const std::string_view kind_name = fmt_agent_kind(kind);
  std::vector<std::string> versions;
  if (const Json& items = member_or_null(reply, "items"); items.is_array()) {
    for (const Json& bundle : items) {
      // Entries of another shape are passed over, not reported: a missing or non-string member
      // fails the test below.
      const Json& bundle_kind = member_or_null(bundle, "agent_kind");
      const Json& version = member_or_null(bundle, "version");
      // An empty version would make the path "/api/v1/catalog/{kind}//plugins".
      if (bundle_kind.is_string() && bundle_kind.get_ref<const std::string&>() == kind_name && version.is_string() &&
          !version.get_ref<const std::string&>().empty()) {
        versions.push_back(version.get<std::string>());
      }
    }
  }
  if (versions.empty()) return Error("no catalog bundle for " + std::string(kind_name));
  // Ascending, so the highest ends up last: nightly, 1.9.0, 1.10.0-rc.1, 1.10.0 gives 1.10.0. The
  // comparator must stay a strict weak order, or the sort is undefined.
  std::stable_sort(versions.begin(), versions.end(),
                   [](const std::string& a, const std::string& b) { return bundle_version_less(a, b); });
  // Valid because the empty list has already returned.
  return std::move(versions.back());
}

// A given version is used unchecked and saves the request for the bundle list.
Result<std::string> version_to_use(const CommandContext& ctx, AgentKind kind, const std::optional<std::string>& given) {
  if (given) return *given;
  return resolve_catalog_bundle(ctx, kind);
}

Result<int> run_one(const CommandContext& ctx, const CatalogSearch& c) {
  WICK_ASSIGN(std::string version, version_to_use(ctx, c.kind, c.version));
  // The query is sent even when empty, as "?q=".
  WICK_TRY(fetch_and_print_reply_listing(ctx, path_with_query(plugins_path(c.kind, version), {{"q", c.query}}),
                                         catalog_search_columns()));
  return 0;
}

Result<int> run_one(const CommandContext& ctx, const CatalogShow& c) {
  // The first dot splits, so "inputs.cpu.extra" gives the section "inputs" and the plug-in
  // "cpu.extra".
  const std::size_t dot = c.plugin.find('.');
  // Checked ahead of version_to_use, so a malformed name costs no request.
  if (dot == std::string::npos) return Error("expected SECTION.PLUGIN, e.g. inputs.cpu");
  // Both views point into c.plugin, which outlives them. Either part may be empty.
  const std::string_view section = std::string_view(c.plugin).substr(0, dot);
  const std::string_view name = std::string_view(c.plugin).substr(dot + 1);
  WICK_ASSIGN(std::string version, version_to_use(ctx, c.kind, c.version));
  const std::string path =
      plugins_path(c.kind, version) + "/" + encode_path_segment(section) + "/" + encode_path_segment(name);
  WICK_ASSIGN(Json reply, ApiClient(ctx.client).call(get_request(path), ObjectRead{}));
  // Takes the version actually used, so the output names the bundle that was chosen.
  WICK_TRY(render_catalog_plugin(ctx, reply, c.kind, version));
  return 0;
}

// An absent value and one that names no kind both end as the missing-value error.
Result<AgentKind> kind_of(const Matches& m, std::string_view id) {
  auto text = m.get_one(id);
  if (!text) return missing_value(id);
  auto kind = parse_value<AgentKind>(*text);
  if (!kind) return missing_value(id);
  return *kind;
}

}  // namespace

void augment_catalog_command(CommandDef& command) {
  // The ids given here must match the strings that read_catalog_command looks up.
  command.subcommand(CommandDef("search", "Search plugins")
                         .with_effect(CommandEffect::RemoteRead)
                         .arg(ArgDef::positional("query").with_value_name("QUERY"))
                         .arg(kind_values(ArgDef::option("kind").with_value_name("KIND"))
                                  .with_default(default_value_text(DefaultText::CatalogSearchKind)))
                         .arg(version_option()));
  command.subcommand(
      CommandDef("show", "A plugin: options, schema, sample and docs")
          .with_effect(CommandEffect::RemoteRead)
          .arg(kind_values(ArgDef::positional("kind").with_value_name("KIND")))
          .arg(ArgDef::positional("plugin").with_value_name("PLUGIN").with_help("SECTION.PLUGIN, e.g. inputs.cpu"))
          .arg(version_option()));
}

Result<std::any> read_catalog_command(const Matches& m) {
  const std::string* name = m.subcommand_name();
  if (!name) return missing_subcommand();
  const Matches& sub = *m.subcommand_matches();
  if (*name == "search") {
    auto query = sub.get_one("query");
    if (!query) return missing_value("query");
    WICK_ASSIGN(AgentKind kind, kind_of(sub, "kind"));
    // Wrapped as CatalogCommand, not as the bare CatalogSearch, since the any_cast in
    // run_catalog_command asks for exactly that type.
    return std::any(CatalogCommand(CatalogSearch{std::move(*query), kind, sub.get_one("version")}));
  }
  if (*name == "show") {
    WICK_ASSIGN(AgentKind kind, kind_of(sub, "kind"));
    auto plugin = sub.get_one("plugin");
    if (!plugin) return missing_value("plugin");
    return std::any(CatalogCommand(CatalogShow{kind, std::move(*plugin), sub.get_one("version")}));
  }
  return unrecognized_subcommand(*name);
}

Result<int> run_catalog_command(const CommandContext& ctx, const std::any& command) {
  // Throws std::bad_any_cast if `command` holds another type.
  return std::visit([&](const auto& c) { return run_one(ctx, c); }, std::any_cast<const CatalogCommand&>(command));
}

}  // namespace wick
