// The offline checks of a Targets document: where its targets come from (a
// connection's Infoblox query, pushes through a connection, or a host
// list), its size bound, removal limits and attributes.
#pragma once

#include <string_view>
#include <vector>

#include "core/diagnostic.h"

namespace wick {

struct Targets;

void check_target_source(std::string_view file, const Targets& targets, std::vector<Diagnostic>& diagnostics);

// An IPv4 network in CIDR notation: a dotted-decimal address without
// leading zeros, '/', and a prefix length of at most 32 ("+" allowed).
bool is_ipv4_cidr(std::string_view text);

}  // namespace wick
