/*
 * Declares the secret subcommands, reads parsed arguments into a SecretCommand and runs it against
 * the server. The three public functions work in that order: the argument names declared by
 * augment_secret_command are the ones read_secret_command looks up, and the variant it wraps in
 * std::any is what run_secret_command unpacks to pick a run_one overload. Errors leave early
 * through the WICK_ macros, so a value that cannot be read is never sent.
 */
#include "commands/secret/secret_family.h"

#include "api/api_client.h"
#include "api/path_with_query.h"
#include "commands/framework/arg_files.h"
#include "commands/framework/chosen_subcommand.h"
#include "commands/framework/command_context.h"
#include "commands/framework/listing_fetch.h"
#include "commands/framework/terminal_echo.h"
#include "commands/framework/written_reply.h"
#include "commands/secret/secret_render.h"
#include "core/json.h"
#include "core/unicode.h"
#include "grammar/command_def.h"
#include "grammar/matches.h"
#include "grammar/reader_errors.h"
#include "grammar/usage_error.h"
#include "output/print.h"

namespace wick {
namespace {

ArgDef secret_name_arg() { return ArgDef::positional("name").with_value_name("NAME"); }

// The name is encoded as a single segment, so "a b/c" becomes a%20b%2Fc and its slash does not add
// a path level.
std::string secret_path(std::string_view name) { return "/api/v1/secrets/" + encode_path_segment(name); }

// The value of `secret set`: a file as stored, or standard input without
// its one final line end. Typed at a terminal it is not echoed.
Result<std::string> read_secret_value(const CommandContext& ctx, const SecretSet& c) {
  // An absolute path replaces cwd in the join. The text is returned without the stripping below,
  // so a file holding just a line feed is a valid one-byte value.
  if (c.from_file) return read_text_file((ctx.cwd / *c.from_file).string());
  std::string text;
  // The echo guard lives in this block so that it spans both the prompt and the read, including an
  // early return when the read fails. The prompt goes to standard error, which keeps standard
  // output for the result.
  if (ctx.stdin_is_terminal) {
    // Echo goes off before the prompt shows, so nothing typed after it is
    // ever displayed.
    TerminalEchoOff quiet(0);
    print_stderr_line(ctx, "value of " + c.name + " (end with Ctrl-D):");
    WICK_ASSIGN(text, read_standard_input(ctx.stdin));
  } else {
    WICK_ASSIGN(text, read_standard_input(ctx.stdin));
  }
  if (!is_valid_utf8(text)) return Error("stream did not contain valid UTF-8");
  // One line end goes, no more: "abc\n\n" becomes "abc\n", and "abc\r\n" becomes "abc".
  return strip_line_end(text);
}

Result<int> run_one(const CommandContext& ctx, const SecretList& c) {
  // A parameter without a value is left out, so a plain list asks for the bare path and a false
  // flag is never sent as unset=false.
  const std::string path = path_with_query(
      "/api/v1/secrets", {{"owner", c.owner}, {"unset", c.unset ? std::optional<std::string>("true") : std::nullopt}});
  WICK_TRY(fetch_and_print_reply_listing(ctx, path, secret_columns()));
  return 0;
}

Result<int> run_one(const CommandContext& ctx, const SecretShow& c) {
  WICK_ASSIGN(Json reply, ApiClient(ctx.client).call(get_request(secret_path(c.name)), ObjectRead{}));
  WICK_TRY(render_secret(ctx, reply));
  return 0;
}

Result<int> run_one(const CommandContext& ctx, const SecretSet& c) {
  WICK_ASSIGN(std::string value, read_secret_value(ctx, c));
  // Checked after the line end is gone, so a piped "\n" counts as empty too. Returning here keeps
  // an empty version from being written.
  if (value.empty()) return usage_error("empty secret value");
  // No message is sent as null, while an empty -m "" is sent as an empty string. The value is
  // moved out here and must not be used afterwards.
  const Json body{{"comment", c.message ? Json(*c.message) : Json(nullptr)}, {"value", std::move(value)}};
  WICK_ASSIGN(WriteReply reply,
              ApiClient(ctx.client)
                  .call(json_request(HttpMethod::Post, secret_path(c.name) + "/versions", body), ConfirmedWrite{}));
  WICK_TRY(render_secret_written(ctx, shown_write(ctx, reply), c.name));
  return 0;
}

Result<int> run_one(const CommandContext& ctx, const SecretDisable& c) {
  const std::string version = std::to_string(c.version);
  WICK_ASSIGN(WriteReply reply,
              ApiClient(ctx.client)
                  .call(json_request(HttpMethod::Post, secret_path(c.name) + "/versions/" + version + "/disable",
                                     Json::object()),
                        ConfirmedWrite{}));
  // The text line uses the name and version from the command line, so a reply of {"version": 9} to
  // disabling version 3 still prints version 3. JSON mode prints the reply.
  WICK_TRY(print_json_or_text(ctx, reply.body(), c.name + ": version " + version + " disabled"));
  return 0;
}

Result<int> run_one(const CommandContext& ctx, const SecretDeliveries& c) {
  // Unlike list, which prints one page, this follows next_cursor until the last page.
  WICK_TRY(fetch_and_print_listing(ctx, secret_path(c.name) + "/deliveries", secret_delivery_columns()));
  return 0;
}

}  // namespace

void augment_secret_command(CommandDef& command) {
  command.subcommand(CommandDef("list", "Secrets with owner, current version and use; never values")
                         .with_effect(CommandEffect::RemoteRead)
                         .arg(ArgDef::option("owner").with_value_name("OWNER"))
                         .arg(ArgDef::flag("unset").with_help("Only referenced secrets without a value")));
  command.subcommand(CommandDef("show", "Versions and the agents that reference it")
                         .with_effect(CommandEffect::RemoteRead)
                         .arg(secret_name_arg()));
  // The value has no argument of its own: it comes from standard input or from_file, and `secret
  // set db v` is refused by the parser.
  command.subcommand(CommandDef("set", "Write a new version, read from stdin or a file")
                         .with_effect(CommandEffect::RemoteWrite)
                         .arg(secret_name_arg())
                         .arg(ArgDef::option("from_file").with_value_name("FROM_FILE").path())
                         .arg(ArgDef::option("message").with_short('m').with_value_name("MESSAGE")));
  command.subcommand(CommandDef("disable", "Disable a version; agents fall back to the previous one")
                         .with_effect(CommandEffect::RemoteWrite)
                         .arg(secret_name_arg())
                         .arg(ArgDef::positional("version").with_value_name("VERSION").integer(IntegerRange::i64())));
  command.subcommand(
      CommandDef("deliveries", "Delivery audit").with_effect(CommandEffect::RemoteRead).arg(secret_name_arg()));
}

Result<std::any> read_secret_command(const Matches& m) {
  const std::string* sub_name = m.subcommand_name();
  if (!sub_name) return missing_subcommand();
  const std::string& which = *sub_name;
  const Matches& sub = *m.subcommand_matches();
  if (which == "list") {
    WICK_ASSIGN(bool unset, read_flag(sub, "unset"));
    return std::any(SecretCommand(SecretList{sub.get_one("owner"), unset}));
  }
  // The remaining subcommands all take a name, so it is read once here. A subcommand without one
  // has to be handled above this line.
  WICK_ASSIGN(std::string name, required_value(sub, "name"));
  if (which == "show") return std::any(SecretCommand(SecretShow{std::move(name)}));
  if (which == "deliveries") return std::any(SecretCommand(SecretDeliveries{std::move(name)}));
  if (which == "set") {
    return std::any(SecretCommand(SecretSet{std::move(name), sub.get_one("from_file"), sub.get_one("message")}));
  }
  if (which == "disable") {
    auto version = sub.get_i64("version");
    if (!version) return missing_value("version");
    return std::any(SecretCommand(SecretDisable{std::move(name), *version}));
  }
  return unrecognized_subcommand(which);
}

Result<int> run_secret_command(const CommandContext& ctx, const std::any& command) {
  // The any must hold the SecretCommand variant itself; holding a bare SecretSet would make
  // any_cast throw, which is why the reader wraps each record. A new alternative needs its own
  // run_one overload or this does not compile.
  return std::visit([&](const auto& c) { return run_one(ctx, c); }, std::any_cast<const SecretCommand&>(command));
}

}  // namespace wick
