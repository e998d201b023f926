/*
 * Declares the `targets` subcommands, turns parsed arguments into one typed record and runs that
 * record against the server. The record travels as a TargetsCommand inside std::any:
 * read_targets_command builds it, and run_targets_command unpacks it and picks the matching
 * run_one overload. Listings go straight to the shared fetch-and-print helper, show and diff fetch
 * one reply and pass it to their renderer, and push hands over to push_from_file. The argument ids
 * are plain strings, so those declared in augment_targets_command must match those looked up when
 * reading.
 */
#include "commands/targets/targets_family.h"

#include "api/api_client.h"
#include "api/path_segment.h"
#include "api/resource_paths.h"
#include "commands/framework/chosen_subcommand.h"
#include "commands/framework/command_context.h"
#include "commands/framework/listing_fetch.h"
#include "commands/inventory/shared/push_from_file.h"
#include "commands/targets/targets_render.h"
#include "core/json.h"
#include "grammar/command_def.h"
#include "grammar/matches.h"
#include "grammar/reader_errors.h"

namespace wick {
namespace {

ArgDef target_set_name_arg() { return ArgDef::positional("name").with_value_name("NAME"); }

// Every read is one page: the server answers each with its one reply.
template <typename Use = ObjectRead>
Result<Json> get(const CommandContext& ctx, const std::string& path, const Use& use = {}) {
  return ApiClient(ctx.client).call(get_request(path), use);
}

Result<int> run_one(const CommandContext& ctx, const TargetsList&) {
  WICK_TRY(fetch_and_print_reply_listing(ctx, "/api/v1/targets", target_set_columns()));
  return 0;
}

Result<int> run_one(const CommandContext& ctx, const TargetsShow& c) {
  std::string path = target_set_path(c.name);
  // A kept version is shown whole; the filter applies to the current one.
  if (c.version) {
    // `show web --version 10` asks for /api/v1/targets/web/versions/10.
    path += "/versions/" + std::to_string(*c.version);
  } else if (c.q) {
    // The filter is free text and has to be encoded to stay inside the query: "rack 7" becomes
    // ?q=rack%207.
    path += "?q=" + encode_path_segment(*c.q);
  }
  WICK_ASSIGN(Json reply, get(ctx, path));
  // The flag must follow the same test that chose the path, because the two replies differ in
  // shape: a kept version has its number and count at the top level, while the current set nests
  // its version number.
  WICK_TRY(render_target_set(ctx, reply, c.version.has_value()));
  return 0;
}

Result<int> run_one(const CommandContext& ctx, const TargetsVersions& c) {
  WICK_TRY(fetch_and_print_reply_listing(ctx, target_set_path(c.name) + "/versions", target_version_columns()));
  return 0;
}

Result<int> run_one(const CommandContext& ctx, const TargetsDiff& c) {
  // `diff web 5 --against 3` gives /api/v1/targets/web/versions/5/diff?against=3.
  std::string path = target_set_path(c.name) + "/versions/" + std::to_string(c.version) + "/diff";
  // Without --against the server picks the version before.
  if (c.against) path += "?against=" + std::to_string(*c.against);
  WICK_ASSIGN(Json reply, get(ctx, path));
  WICK_TRY(render_target_diff(ctx, reply));
  return 0;
}

Result<int> run_one(const CommandContext& ctx, const TargetsRuns& c) {
  WICK_TRY(fetch_and_print_reply_listing(ctx, target_set_path(c.name) + "/runs", target_run_columns()));
  return 0;
}

// Unlike the reads, which return 0 once printed, a push passes on the status it is given, so a
// successful Result can still carry a nonzero exit status.
Result<int> run_one(const CommandContext& ctx, const TargetsPush& c) {
  return push_from_file(ctx, target_set_path(c.name), c.file, c.dry_run);
}

// Limits the argument to 0..4294967295, which is what lets u32_of narrow the value without loss.
ArgDef version_number(ArgDef arg) { return arg.integer(IntegerRange::u32()); }

// Gives nullopt when the argument was not supplied. Use it only for ids declared through
// version_number; a wider value would be cut to its low 32 bits, turning 4294967297 into 1.
std::optional<std::uint32_t> u32_of(const Matches& m, std::string_view id) {
  // The grammar has checked the range already.
  if (auto v = m.get_u64(id)) return static_cast<std::uint32_t>(*v);
  return std::nullopt;
}

}  // namespace

void augment_targets_command(CommandDef& command) {
  command.subcommand(CommandDef("list", "Target sets with their source, current version and the uses that read them")
                         .with_effect(CommandEffect::RemoteRead));
  command.subcommand(CommandDef("show", "A set's targets, of its current version or of one version")
                         .with_effect(CommandEffect::RemoteRead)
                         .arg(target_set_name_arg())
                         .arg(version_number(ArgDef::option("version").with_value_name("VERSION"))
                                  .with_help("A kept version instead of the current one"))
                         .arg(ArgDef::option("q").with_value_name("Q").with_help(
                             "Only targets whose key, address, name or an attribute contains this")));
  command.subcommand(CommandDef("versions", "The kept versions of a set")
                         .with_effect(CommandEffect::RemoteRead)
                         .arg(target_set_name_arg()));
  command.subcommand(CommandDef("diff", "Targets added, removed and changed between two versions")
                         .with_effect(CommandEffect::RemoteRead)
                         .arg(target_set_name_arg())
                         .arg(version_number(ArgDef::positional("version").with_value_name("VERSION")))
                         .arg(version_number(ArgDef::option("against").with_value_name("AGAINST"))
                                  .with_help("The earlier version; default the one before")));
  command.subcommand(
      CommandDef("runs", "A set's runs").with_effect(CommandEffect::RemoteRead).arg(target_set_name_arg()));
  // The effect belongs to the subcommand as a whole, so a push with --dry-run is declared a remote
  // write too.
  command.subcommand(CommandDef("push", "Replace a pushed set's targets from a CSV or JSON file")
                         .with_effect(CommandEffect::RemoteWrite)
                         .arg(target_set_name_arg())
                         .arg(ArgDef::positional("file").with_value_name("FILE").path())
                         .arg(ArgDef::flag("dry_run").with_help("Print the effect; write nothing")));
}

Result<std::any> read_targets_command(const Matches& m) {
  const std::string* sub_name = m.subcommand_name();
  if (!sub_name) return missing_subcommand();
  const std::string& name = *sub_name;
  const Matches& sub = *m.subcommand_matches();
  // `list` is answered before the name is read because it declares no such argument; the other
  // subcommands all require one.
  if (name == "list") return std::any(TargetsCommand(TargetsList{}));
  WICK_ASSIGN(std::string set, required_value(sub, "name"));
  if (name == "show")
    return std::any(TargetsCommand(TargetsShow{std::move(set), u32_of(sub, "version"), sub.get_one("q")}));
  if (name == "versions") return std::any(TargetsCommand(TargetsVersions{std::move(set)}));
  if (name == "runs") return std::any(TargetsCommand(TargetsRuns{std::move(set)}));
  if (name == "diff") {
    auto version = u32_of(sub, "version");
    // An absent version is reported as an error here, so the dereference below always has a value
    // and version 0 is never sent in its place.
    if (!version) return missing_value("version");
    return std::any(TargetsCommand(TargetsDiff{std::move(set), *version, u32_of(sub, "against")}));
  }
  if (name == "push") {
    WICK_ASSIGN(std::string file, required_value(sub, "file"));
    WICK_ASSIGN(bool dry_run, read_flag(sub, "dry_run"));
    return std::any(TargetsCommand(TargetsPush{std::move(set), std::move(file), dry_run}));
  }
  // Reached by a name that no branch above handles. A new subcommand needs a branch here, an
  // alternative in TargetsCommand and a run_one overload.
  return unrecognized_subcommand(name);
}

// The any must hold a TargetsCommand itself, not a bare TargetsShow or the like, or any_cast
// throws std::bad_any_cast; this is why the reader wraps each record in the variant first. An
// alternative without a run_one overload fails to compile.
Result<int> run_targets_command(const CommandContext& ctx, const std::any& command) {
  return std::visit([&](const auto& c) { return run_one(ctx, c); }, std::any_cast<const TargetsCommand&>(command));
}

}  // namespace wick
