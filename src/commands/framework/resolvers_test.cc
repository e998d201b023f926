/*
 * Checks the name lookups against canned server replies. The two text predicates are tested
 * directly; the lookups share one table whose rows give the replies, the call, the requests it
 * must send and the id or error text it must give. Small wrappers bring lookups with extra
 * parameters to one function type, so that a single loop runs every row against a fresh fake
 * server.
 */
#include "commands/framework/resolvers.h"

#include <gtest/gtest.h>

#include "commands/framework/command_context.h"
#include "commands/testing/fake_server_context.h"
#include "core/json.h"
#include "grammar/usage_error.h"

namespace wick {
namespace {

// The refused texts other than "ops" and the empty one keep the length of an accepted form, so a
// check of length alone would fail here: "0123456-789ab-..." has 36 characters but its first
// hyphen one place early, and "urn:uid::" is as long as "urn:uuid:".
TEST(IsUuidText, TheFourFormsAndNearMisses) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"0123456789abcdefABCDEF0123456789", true},
      {"01234567-89ab-cdef-ABCD-ef0123456789", true},
      {"{01234567-89ab-cdef-ABCD-ef0123456789}", true},
      {"URN:UUID:01234567-89ab-cdef-abcd-ef0123456789", true},
      {"urn:uuid:01234567-89ab-cdef-abcd-ef0123456789", true},
      {"0123456789abcdefABCDEF012345678g", false},
      {"0123456-789ab-cdef-abcd-ef0123456789", false},
      {"01234567-89ab-cdef-abcd-ef012345678x", false},
      {"[01234567-89ab-cdef-abcd-ef0123456789]", false},
      {"urn:uid::01234567-89ab-cdef-abcd-ef0123456789", false},
      {"ops", false},
      {"", false},
  };
  for (const auto& [text, uuid] : cases) EXPECT_EQ(is_uuid_text(text), uuid) << text;
}

TEST(MemberMatches, WholeValueIgnoringAsciiCaseOnly) {
  const Json alice = {{"subject", "alice"}, {"email", "Alice@Example.com"}, {"display_name", "Alice Ä"}};
  EXPECT_TRUE(member_matches(alice, "ALICE"));
  EXPECT_TRUE(member_matches(alice, "alice@example.COM"));
  // The Ä is the same bytes on both sides; only ASCII letters differ in case.
  EXPECT_TRUE(member_matches(alice, "alice Ä"));
  EXPECT_FALSE(member_matches(alice, "alice ä"));  // only A-Z fold
  EXPECT_FALSE(member_matches(alice, "ali"));
  // A number is not compared as text, even when its digits are the same.
  EXPECT_FALSE(member_matches(Json{{"subject", 7}}, "7"));
  // An item that is no object has no members to compare and must simply not match.
  EXPECT_FALSE(member_matches(Json("alice"), "alice"));
}

struct ResolveCase {
  const char* name;
  std::vector<std::string> replies;
  // A plain function pointer: default arguments are not part of a function's type, so resolve_team
  // and resolve_tenant, which take a Matching too, need the wrappers below, while resolve_member
  // fits as it is.
  Result<std::string> (*resolve)(const CommandContext&, std::string_view);
  std::string text;
  std::vector<std::string> requests;
  // The id, or the error text.
  std::string outcome;
  // Whether the error must carry a UsageError; not looked at when the lookup succeeds.
  bool usage = false;
};

Result<std::string> team(const CommandContext& ctx, std::string_view t) { return resolve_team(ctx, t); }
Result<std::string> team_strict(const CommandContext& ctx, std::string_view t) {
  return resolve_team(ctx, t, Matching::kOnlyOne);
}
Result<std::string> tenant(const CommandContext& ctx, std::string_view t) { return resolve_tenant(ctx, t); }
// Uses the default Matching, so the plural, which belongs to the refusal of several matches, can
// be left out.
Result<std::string> zone(const CommandContext& ctx, std::string_view t) {
  return find_in_list(ctx, "/api/v1/network-zones", "cidr", t);
}
Result<std::string> zone_strict(const CommandContext& ctx, std::string_view t) {
  return find_in_list(ctx, "/api/v1/network-zones", "cidr", t, Matching::kOnlyOne, "zones");
}

TEST(Resolvers, LookupsAndTheirRefusals) {
  // Shared by the rows for both Matching values: the same reply gives "t1" under kFirst and a
  // usage error under kOnlyOne.
  const std::string two_ops = R"({"items":[{"slug":"ops","id":"t1"},{"slug":"ops","id":"t2"}]})";
  // The rows fix some less obvious rules. A team match whose id is the number 5 ends as "no team",
  // although a later item with the same slug has the id "t2"; a lone member match with an unusable
  // id is told apart from a miss and gets its own error. The zone row with next_cursor "x" expects
  // one request, where the team row with "c2" expects a second one.
  const std::vector<ResolveCase> cases = {
      {"uuid costs no request",
       {},
       resolve_member,
       "{01234567-89AB-cdef-abcd-ef0123456789}",
       {},
       "{01234567-89AB-cdef-abcd-ef0123456789}"},
      {"team by exact slug over every page",
       {R"({"items":[{"slug":"dev","id":"t0"}],"next_cursor":"c2"})", R"({"items":[{"slug":"ops","id":"t1"}]})"},
       team,
       "ops",
       {"GET /api/v1/teams?limit=1000", "GET /api/v1/teams?limit=1000&cursor=c2"},
       "t1"},
      {"team slug case counts",
       {R"({"items":[{"slug":"ops","id":"t1"}]})"},
       team,
       "Ops",
       {"GET /api/v1/teams?limit=1000"},
       "no team \"Ops\""},
      {"first of two teams", {two_ops}, team, "ops", {"GET /api/v1/teams?limit=1000"}, "t1"},
      {"two teams refused where one must be singled out",
       {two_ops},
       team_strict,
       "ops",
       {"GET /api/v1/teams?limit=1000"},
       "\"ops\" matches several teams; give the id",
       true},
      {"match without a text id",
       {R"({"items":[{"slug":"ops","id":5},{"slug":"ops","id":"t2"}]})"},
       team,
       "ops",
       {"GET /api/v1/teams?limit=1000"},
       "no team \"ops\""},
      {"items not an array: a reply that cannot be read, not a miss",
       {R"({"items":{"slug":"ops"}})"},
       team,
       "ops",
       {"GET /api/v1/teams?limit=1000"},
       "the reply to GET /api/v1/teams?limit=1000 has items that are not a JSON array"},
      {"a match with an empty id names nothing",
       {R"({"items":[{"slug":"ops","id":""}]})"},
       team,
       "ops",
       {"GET /api/v1/teams?limit=1000"},
       "no team \"ops\""},
      {"tenant query form-encoded",
       {R"({"items":[{"slug":"a b","id":"n1"}]})"},
       tenant,
       "a b",
       {"GET /api/v1/platform/tenants?q=a+b&limit=1000"},
       "n1"},
      {"member by email, any ASCII case",
       {R"({"items":[{"email":"bob@x.io","id":"u2"},{"subject":"alice","id":"u1"}]})"},
       resolve_member,
       "ALICE",
       {"GET /api/v1/users?q=ALICE&limit=1000"},
       "u1"},
      {"member prefix is no match",
       {R"({"items":[{"subject":"alice","id":"u1"}]})"},
       resolve_member,
       "ali",
       {"GET /api/v1/users?q=ali&limit=1000"},
       "no member \"ali\""},
      {"two members",
       {R"({"items":[{"display_name":"Al","id":"u1"},{"display_name":"AL","id":"u2"}]})"},
       resolve_member,
       "al",
       {"GET /api/v1/users?q=al&limit=1000"},
       "\"al\" matches several members; give the id",
       true},
      {"one member without id: found, but no id to act on",
       {R"({"items":[{"subject":"al"}]})"},
       resolve_member,
       "al",
       {"GET /api/v1/users?q=al&limit=1000"},
       "the member \"al\" has no id"},
      {"one member whose id is a number",
       {R"({"items":[{"subject":"al","id":7}]})"},
       resolve_member,
       "al",
       {"GET /api/v1/users?q=al&limit=1000"},
       "the member \"al\" has an id that is not text: 7"},
      {"one member whose id is a path step",
       {R"({"items":[{"subject":"al","id":".."}]})"},
       resolve_member,
       "al",
       {"GET /api/v1/users?q=al&limit=1000"},
       "the member \"al\" has the id \"..\", which names no object"},
      {"list lookup reads one page, bare path",
       {R"({"items":[{"cidr":"10.0.0.0/8","id":"z1"}],"next_cursor":"x"})"},
       zone,
       "10.0.0.0/8",
       {"GET /api/v1/network-zones"},
       "z1"},
      {"list lookup, items not an array",
       {R"({"items":{"cidr":"10.0.0.0/8","id":"z1"}})"},
       zone,
       "10.0.0.0/8",
       {"GET /api/v1/network-zones"},
       "the reply to GET /api/v1/network-zones has items that are not a JSON array"},
      {"list lookup miss",
       {R"({"items":[]})"},
       zone,
       "10.0.0.0/8",
       {"GET /api/v1/network-zones"},
       "no \"10.0.0.0/8\" in /api/v1/network-zones"},
      {"list lookup, several refused",
       {R"({"items":[{"cidr":"a","id":"1"},{"cidr":"a","id":"2"}]})"},
       zone_strict,
       "a",
       {"GET /api/v1/network-zones"},
       "\"a\" matches several zones; give the id",
       true},
  };
  for (const ResolveCase& c : cases) {
    FakeServerContext f;
    for (const std::string& r : c.replies) f.fake->reply(200, r);
    auto id = c.resolve(f.ctx, c.text);
    // Compared for failures too, so a lookup that gives the right error after a surplus or missing
    // request still fails the test.
    EXPECT_EQ(f.requests(), c.requests) << c.name;
    if (id) {
      EXPECT_EQ(*id, c.outcome) << c.name;
      continue;
    }
    EXPECT_EQ(id.error().to_string(), c.outcome) << c.name;
    // Compared both ways: a plain miss reported as a usage error fails as much as a refusal that
    // is not one.
    EXPECT_EQ(id.error().cause<UsageError>() != nullptr, c.usage) << c.name;
  }
}

}  // namespace
}  // namespace wick
