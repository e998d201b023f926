// `trust-anchor`: CA certificates the server trusts for a tenant.
#pragma once

#include <any>
#include <optional>
#include <span>
#include <string>
#include <variant>

#include "core/error.h"
#include "core/json_fwd.h"
#include "output/table.h"

namespace wick {

struct CommandDef;
class Matches;
struct CommandContext;

struct TrustAnchorList {};
struct TrustAnchorCreate {
  std::string name;
  // The PEM file as typed on the command line.
  std::string ca_cert;
  std::optional<std::string> crl_url;
  std::optional<std::string> host_mapping;
};
struct TrustAnchorDelete {
  // As typed: the anchor's id, or its name.
  std::string id;
};
using TrustAnchorCommand = std::variant<TrustAnchorList, TrustAnchorCreate, TrustAnchorDelete>;

void augment_trust_anchor_command(CommandDef& command);
// A TrustAnchorCommand record.
Result<std::any> read_trust_anchor_command(const Matches& matches);
Result<int> run_trust_anchor_command(const CommandContext& ctx, const std::any& command);

// `trust-anchor list`: the columns of its table.
std::span<const Column> trust_anchor_columns();

}  // namespace wick
