/*
 * Turns what a user typed for a team, tenant, member or other listed thing into its id. Text that
 * already has the form of a UUID is returned as it stands, without a request. Otherwise a listing
 * is fetched and its items are compared with the text here, so a server's own search only narrows
 * the candidates. No match, several matches where one is required, and a match without a usable id
 * are each an error, never a guess.
 */
#include "commands/framework/resolvers.h"

#include <vector>

#include "api/api_client.h"
#include "api/path_with_query.h"
#include "api/reply_id.h"
#include "commands/framework/command_context.h"
#include "core/json.h"
#include "core/shown_text.h"
#include "core/text.h"
#include "grammar/usage_error.h"

namespace wick {
namespace {

// True of empty text as well, so the caller has to fix the length first.
bool all_hex(std::string_view text) {
  for (char c : text) {
    if (!is_ascii_hex_digit(c)) return false;
  }
  return true;
}

bool is_hyphenated_uuid(std::string_view text) {
  if (text.size() != 36) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Groups of 8, 4, 4, 4 and 12 digits put the hyphens at 8, 13, 18 and 23. Version and variant
    // digits are not looked at.
    bool hyphen_place = i == 8 || i == 13 || i == 18 || i == 23;
    if (hyphen_place ? text[i] != '-' : !is_ascii_hex_digit(text[i])) return false;
  }
  return true;
}

// Compares exactly, case included, unlike member_matches; a member that is no text never equals.
bool text_member_equals(const Json& item, std::string_view key, std::string_view text) {
  if (!item.is_object()) return false;
  auto it = item.find(std::string(key));
  return it != item.end() && it->is_string() && it->get_ref<const std::string&>() == text;
}

// The pointer leads into `reply` and holds only as long as that does. Null means there is no array
// to search, which callers treat as no match.
const Json* items_array(const Json& reply) {
  if (!reply.is_object()) return nullptr;
  auto it = reply.find("items");
  return it != reply.end() && it->is_array() ? &*it : nullptr;
}

Error several(std::string_view text, std::string_view plural) {
  return usage_error(shown_quoted(text) + " matches several " + std::string(plural) + "; give the id");
}

// The first item whose `key` equals the text gives its id; with kOnlyOne a
// second such item refuses. `missing` is the error of no usable match.
Result<std::string> pick_by_key(const Json& reply, std::string_view key, std::string_view text, Matching matching,
                                std::string_view plural, const Error& missing) {
  const Json* items = items_array(reply);
  if (!items) return missing;
  const Json* first = nullptr;
  for (const Json& item : *items) {
    if (!text_member_equals(item, key, text)) continue;
    // Refuses before any id is looked at, so two matches are ambiguous even if just one of them
    // has an id.
    if (first) return several(text, plural);
    first = &item;
    // With kFirst the rest of the list is not read, so later duplicates go unnoticed by choice.
    if (matching == Matching::kFirst) break;
  }
  if (!first) return missing;
  // A match without an id names nothing the client could act on; an empty
  // one would name the collection itself.
  if (const std::string* id = id_text(*first)) return *id;
  return missing;
}

}  // namespace

// Takes four forms, told apart by length: 32 bare digits, 36 with hyphens, 38 with braces around
// those, and 45 with the 9 characters of "urn:uuid:" before them. The length check comes first, so
// the substr calls below stay in range.
bool is_uuid_text(std::string_view text) {
  switch (text.size()) {
    case 32:
      return all_hex(text);
    case 36:
      return is_hyphenated_uuid(text);
    case 38:
      return text.front() == '{' && text.back() == '}' && is_hyphenated_uuid(text.substr(1, 36));
    case 45:
      return equal_ignoring_ascii_case(text.substr(0, 9), "urn:uuid:") && is_hyphenated_uuid(text.substr(9));
    default:
      return false;
  }
}

// Returns at the first field that matches, so an item whose subject and email are both the text
// still counts once.
bool member_matches(const Json& item, std::string_view text) {
  if (!item.is_object()) return false;
  for (const char* key : {"subject", "email", "display_name"}) {
    auto it = item.find(key);
    if (it != item.end() && it->is_string() && equal_ignoring_ascii_case(it->get_ref<const std::string&>(), text)) {
      return true;
    }
  }
  return false;
}

Result<std::string> find_in_list(const CommandContext& ctx, std::string_view collection, std::string_view key,
                                 std::string_view text, Matching matching, std::string_view plural) {
  if (is_uuid_text(text)) return std::string(text);
  ApiClient api(ctx.client);
  // Searches the items of this one reply; the team, tenant and member lookups below go through
  // list_all instead.
  WICK_ASSIGN(Json reply, api.call(get_request(collection), ListingRead{}));
  return pick_by_key(reply, key, text, matching, plural,
                     Error("no " + shown_quoted(text) + " in " + std::string(collection)));
}

Result<std::string> resolve_team(const CommandContext& ctx, std::string_view text, Matching matching) {
  if (is_uuid_text(text)) return std::string(text);
  ApiClient api(ctx.client);
  WICK_ASSIGN(Json reply, api.list_all("/api/v1/teams"));
  return pick_by_key(reply, "slug", text, matching, "teams", Error("no team " + shown_quoted(text)));
}

Result<std::string> resolve_tenant(const CommandContext& ctx, std::string_view text, Matching matching) {
  if (is_uuid_text(text)) return std::string(text);
  ApiClient api(ctx.client);
  // The search may return tenants that merely resemble the text, so pick_by_key still asks for an
  // equal slug.
  WICK_ASSIGN(Json reply, api.list_all(path_with_query("/api/v1/platform/tenants", {{"q", std::string(text)}})));
  return pick_by_key(reply, "slug", text, matching, "tenants", Error("no tenant " + shown_quoted(text)));
}

Result<std::string> resolve_member(const CommandContext& ctx, std::string_view text) {
  if (is_uuid_text(text)) return std::string(text);
  ApiClient api(ctx.client);
  WICK_ASSIGN(Json reply, api.list_all(path_with_query("/api/v1/users", {{"q", std::string(text)}})));
  Error missing("no member " + shown_quoted(text));
  const Json* items = items_array(reply);
  if (!items) return missing;
  const Json* found = nullptr;
  // Runs through the whole list without stopping at a match, as a second member with the same name
  // or email has to be refused.
  for (const Json& item : *items) {
    if (!member_matches(item, text)) continue;
    if (found) return several(text, "members");
    found = &item;
  }
  if (!found) return missing;
  if (const std::string* id = id_text(*found)) return *id;
  // The member is there: what stands in its id's place is what is wrong.
  return Error("the member " + shown_quoted(text) + " has " + *missing_id(*found));
}

}  // namespace wick
