/*
 * Declares the `trust-anchor` subcommands, reads a matched line into a TrustAnchorCommand and runs
 * it against the API. The variant travels from reader to runner inside a std::any, and a run_one
 * overload handles each alternative. Creation reads a local certificate file and posts its text;
 * deletion first turns the typed value into an id by way of the listing. The argument names tie
 * the grammar to the reader and must match in both.
 */
#include "commands/trust_anchor/trust_anchor_family.h"

#include <optional>
#include <span>
#include <string>

#include "api/api_client.h"
#include "api/path_segment.h"
#include "commands/framework/arg_files.h"
#include "commands/framework/chosen_subcommand.h"
#include "commands/framework/command_context.h"
#include "commands/framework/command_file.h"
#include "commands/framework/listing_fetch.h"
#include "commands/framework/resolvers.h"
#include "commands/framework/written_reply.h"
#include "core/bounded_read.h"
#include "core/json.h"
#include "grammar/command_def.h"
#include "grammar/matches.h"
#include "grammar/reader_errors.h"
#include "output/cell_text.h"
#include "output/print.h"
#include "output/render_frame.h"
#include "output/table.h"

namespace wick {
namespace {

// The list, create and lookup requests use this path as it is, and delete appends the encoded id.
constexpr std::string_view kAnchors = "/api/v1/trust-anchors";

Result<int> run_one(const CommandContext& ctx, const TrustAnchorList&) {
  WICK_TRY(fetch_and_print_reply_listing(ctx, kAnchors, trust_anchor_columns()));
  return 0;
}

Result<int> run_one(const CommandContext& ctx, const TrustAnchorCreate& c) {
  // The file is read before any request, so a bad file sends nothing.
  WICK_ASSIGN(std::string pem, read_text_file(command_file_path(ctx, c.ca_cert).string(), kPemFileLimit));
  // The certificate travels as PEM text inside the JSON body. An option that was not given is sent
  // as null, not left out.
  Json body = {{"name", c.name},
               {"ca_pem", pem},
               {"crl_url", string_or_null(c.crl_url)},
               {"host_mapping", string_or_null(c.host_mapping)}};
  // The reply is kept because the new anchor's id, shown in the closing message, is known only
  // from it.
  WICK_ASSIGN(WriteReply reply,
              ApiClient(ctx.client).call(json_request(HttpMethod::Post, kAnchors, body), ConfirmedWrite{}));
  return print_done(ctx, reply.body(),
                    "created trust anchor " + c.name + " (" + field_text(reply.members(), "id") + ")");
}

Result<int> run_one(const CommandContext& ctx, const TrustAnchorDelete& c) {
  // The typed value is matched against the `name` member, although the field is called `id`; token
  // revocation, by contrast, sends what was typed. Matching::kOnlyOne asks for a single match,
  // since a deletion must not pick one of several anchors with the same name. A failed lookup
  // returns before the DELETE is sent.
  WICK_ASSIGN(std::string id, find_in_list(ctx, kAnchors, "name", c.id, Matching::kOnlyOne, "trust anchors"));
  WICK_TRY(ApiClient(ctx.client)
               .call(ApiRequest(HttpMethod::Delete, std::string(kAnchors) + "/" + encode_path_segment(id)),
                     ConfirmedWrite{}));
  // Names the id that was looked up, not the text the user typed.
  return print_done(ctx, nullptr, "deleted trust anchor " + id);
}

}  // namespace

void augment_trust_anchor_command(CommandDef& command) {
  command.subcommand(CommandDef("list", "Trust anchors").with_effect(CommandEffect::RemoteRead));
  // Only `ca_cert` is a required option; `crl_url` and `host_mapping` may be left out.
  command.subcommand(CommandDef("create", "Add a trust anchor")
                         .with_effect(CommandEffect::RemoteWrite)
                         .arg(ArgDef::positional("name"))
                         .arg(ArgDef::option("ca_cert").path().make_required().with_help("CA certificate(s), PEM"))
                         .arg(ArgDef::option("crl_url"))
                         .arg(ArgDef::option("host_mapping")));
  command.subcommand(CommandDef("delete", "Delete a trust anchor")
                         .with_effect(CommandEffect::RemoteWrite)
                         .arg(ArgDef::positional("id")));
}

Result<std::any> read_trust_anchor_command(const Matches& matches) {
  WICK_ASSIGN(ChosenSubcommand sub, chosen_subcommand(matches));
  const Matches& m = *sub.matches;
  if (sub.name == "list") return std::any(TrustAnchorCommand(TrustAnchorList{}));
  if (sub.name == "create") {
    TrustAnchorCreate c;
    WICK_ASSIGN(c.name, required_value(m, "name"));
    // Holds just the path as given; the file is opened when the command runs, so reading the line
    // does not touch the disk.
    WICK_ASSIGN(c.ca_cert, required_value(m, "ca_cert"));
    c.crl_url = m.get_one("crl_url");
    c.host_mapping = m.get_one("host_mapping");
    // The record is wrapped in the variant before it goes into the std::any, because the runner
    // casts to TrustAnchorCommand and a bare record would make that cast throw.
    return std::any(TrustAnchorCommand(std::move(c)));
  }
  if (sub.name == "delete") {
    WICK_ASSIGN(std::string id, required_value(m, "id"));
    return std::any(TrustAnchorCommand(TrustAnchorDelete{std::move(id)}));
  }
  return unrecognized_subcommand(sub.name);
}

Result<int> run_trust_anchor_command(const CommandContext& ctx, const std::any& command) {
  // The generic lambda lets overload resolution choose run_one, so a new alternative in the
  // variant fails to compile until it has an overload.
  return std::visit([&](const auto& c) { return run_one(ctx, c); }, std::any_cast<const TrustAnchorCommand&>(command));
}

std::span<const Column> trust_anchor_columns() {
  // Static, because the returned span only points at this array and must outlive the call.
  static constexpr Column kColumns[] = {{"ID", "id"},           {"NAME", "name"},
                                        {"SUBJECT", "subject"}, {"NOT AFTER", "not_after"},
                                        {"CRL", "crl_url"},     {"HOST MAPPING", "host_mapping"}};
  return kColumns;
}

}  // namespace wick
