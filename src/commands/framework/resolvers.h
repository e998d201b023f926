// Names typed on the command line turned into server ids: a team slug, a
// member's subject, e-mail address or display name, a tenant slug, or a
// name-like member of any collection. A text shaped like a UUID is the id
// itself and costs no request.
#pragma once

#include <string>
#include <string_view>

#include "core/error.h"
#include "core/json_fwd.h"

namespace wick {

struct CommandContext;

// What a lookup does when several items carry the text: reading commands
// take the first; destructive ones refuse, so that they never act on an
// object the user did not single out.
enum class Matching { kFirst, kOnlyOne };

// 32 hex digits; the hyphenated 8-4-4-4-12 form; that form in braces; or
// behind "urn:uuid:" (either case).
bool is_uuid_text(std::string_view text);

// `subject`, `email` or `display_name` equal to the text over its whole
// length, ignoring ASCII case only.
bool member_matches(const Json& item, std::string_view text);

// One GET of `collection` as given (its first page only); the item whose
// `key` equals the text byte for byte. Fails "no {} in {}". With kOnlyOne,
// several matches fail "{} matches several {plural}; give the id".
Result<std::string> find_in_list(const CommandContext& ctx, std::string_view collection, std::string_view key,
                                 std::string_view text, Matching matching = Matching::kFirst,
                                 std::string_view plural = {});

// Every page of /api/v1/teams, matched by `slug`; fails "no team {}".
Result<std::string> resolve_team(const CommandContext& ctx, std::string_view text,
                                 Matching matching = Matching::kFirst);

// Every page of /api/v1/platform/tenants?q=TEXT, matched by `slug`; fails
// "no tenant {}".
Result<std::string> resolve_tenant(const CommandContext& ctx, std::string_view text,
                                   Matching matching = Matching::kFirst);

// Every page of /api/v1/users?q=TEXT, kept by member_matches; exactly one
// must be kept. Fails "no member {}", or the usage error "{} matches
// several members; give the id".
Result<std::string> resolve_member(const CommandContext& ctx, std::string_view text);

}  // namespace wick
