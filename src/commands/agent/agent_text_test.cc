/*
 * Checks the exact text built from JSON records: paths, revision references and whole detail
 * blocks. The table-driven cases parse a raw JSON string and name the failing input in the
 * message, while the whole-block tests compare complete output, so that order, padding and line
 * ends all count. The tests share no state and can run in any order.
 */
#include "commands/agent/agent_text.h"
#include "core/json.h"

#include <gtest/gtest.h>

namespace wick {
namespace {

// A slash or question mark in an id must not start a new segment or a query, and ".." must not
// climb a level, so each is percent-encoded. A numeric id, a record without one and a record that
// is an array all end at the bare prefix.
TEST(AgentUrlPath, IdEncodedAsOneSegment) {
  struct Case {
    const char* record;
    const char* path;
  };
  const std::vector<Case> cases = {
      {R"({"id": "a1"})", "/api/v1/agents/a1"},
      {R"({"id": "0b4f3c2e-9d1a-4f6b-8c7d-2e5f6a7b8c9d"})", "/api/v1/agents/0b4f3c2e-9d1a-4f6b-8c7d-2e5f6a7b8c9d"},
      {R"({"id": "../hosts/x?y"})", "/api/v1/agents/..%2Fhosts%2Fx%3Fy"},
      {R"({"id": ".."})", "/api/v1/agents/%2E%2E"},
      {R"({"id": 7})", "/api/v1/agents/"},
      {"{}", "/api/v1/agents/"},
      {"[]", "/api/v1/agents/"},
  };
  for (const Case& c : cases) EXPECT_EQ(agent_url_path(Json::parse(c.record)), c.path) << c.record;
}

TEST(FormatRevisionRef, Forms) {
  struct Case {
    const char* ref;
    const char* text;
  };
  // The cut falls after 12 characters, not bytes: sixteen hex digits lose the last four, and the
  // "é" row keeps twelve although they take 24 bytes. A revision given as 7.5, as text or beyond
  // the signed 64-bit range counts as absent, so just the hash or "-" is left.
  const std::vector<Case> cases = {
      {R"({"revision": 7, "hash": "0123456789abcdef0123456789abcdef01234567"})", "r7 0123456789ab"},
      {R"({"revision": 7, "hash": "abc"})", "r7 abc"},
      {R"({"revision": 7})", "r7 -"},
      {R"({"hash": "0123456789abcdef"})", "0123456789ab"},
      {R"({"revision": 7.5, "hash": "ab"})", "ab"},
      {R"({"revision": "7"})", "-"},
      {R"({"revision": 18446744073709551615})", "-"},
      {R"({"hash": "ééééééééééééé"})", "éééééééééééé"},
      {"{}", "-"},
      {"null", "-"},
  };
  for (const Case& c : cases) EXPECT_EQ(format_revision_ref(Json::parse(c.ref)), c.text) << c.ref;
}

// Missing members keep their lines, with "-" as the value; `quarantined` reads "no" instead,
// because anything but a true boolean counts as no.
TEST(FormatAgent, AnEmptyRecordGivesSixteenLines) {
  EXPECT_EQ(format_agent(Json::object()),
            "host:             -\n"
            "kind:             -\n"
            "version:          -\n"
            "id:               -\n"
            "external id:      -\n"
            "health:           -\n"
            "sync:             -\n"
            "desired:          -\n"
            "served:           -\n"
            "applied:          -\n"
            "assurance:        -\n"
            "identity:         -\n"
            "pending approval: -\n"
            "quarantined:      no\n"
            "last seen:        -\n"
            "source ip:        -\n");
}

TEST(FormatAgent, FullRecord) {
  // The null `applied` keeps its line as "-", whereas the null `rollout_id` removes its line.
  // `served` has a revision without a hash and gives "r41 -".
  const Json agent = Json::parse(R"({
      "host_name": "web-1", "kind": "vector", "version": "0.38", "id": "a1", "external_id": "x-1",
      "health": "degraded", "health_message": "disk full", "sync": "stale", "sync_reason": "no heartbeat",
      "desired": {"revision": 42, "hash": "0123456789abcdef"}, "served": {"revision": 41}, "applied": null,
      "assurance": "attested", "identity_subject": "CN=web-1", "pending_approval": false,
      "quarantined": true, "quarantine_reason": "leak", "last_seen_at": "2024-05-01T12:34:56.789+02:00",
      "last_source_ip": "10.0.0.1", "pin_id": "p-1", "rollout_id": null, "flags": {"beta": true}})");
  EXPECT_EQ(format_agent(agent),
            "host:             web-1\n"
            "kind:             vector\n"
            "version:          0.38\n"
            "id:               a1\n"
            "external id:      x-1\n"
            "health:           degraded: disk full\n"
            "sync:             stale (no heartbeat)\n"
            "desired:          r42 0123456789ab\n"
            "served:           r41 -\n"
            "applied:          -\n"
            "assurance:        attested\n"
            "identity:         CN=web-1\n"
            "pending approval: no\n"
            "quarantined:      yes: leak\n"
            "last seen:        2024-05-01T12:34:56Z\n"
            "source ip:        10.0.0.1\n"
            "pin:              p-1\n"
            "flags:            beta=yes\n");
}

TEST(FormatAgent, OptionalLines) {
  struct Case {
    const char* record;
    const char* tail;  // the lines after "source ip"
  };
  const std::vector<Case> cases = {
      {R"({"flags": {}})", ""},
      {R"({"flags": []})", ""},
      {R"({"flags": ["a", "b"]})", "flags:            a,b\n"},
      {R"({"flags": "x"})", ""},
      {R"({"pin_id": null})", ""},
      {R"({"pin_id": 3, "rollout_id": "r"})", "pin:              3\nrollout:          r\n"},
  };
  for (const Case& c : cases) {
    const std::string text = format_agent(Json::parse(c.record));
    // The searched line is 20 characters long with its line end, so `after` is where the optional
    // lines start. No case sets `last_source_ip`, so the line always ends in "-".
    const std::size_t after = text.find("source ip:        -\n") + 20;
    EXPECT_EQ(text.substr(after), c.tail) << c.record;
  }
  // The text "true" is no boolean, so the line reads "no"; matching on into "last seen" also shows
  // that nothing comes between the two lines.
  EXPECT_NE(format_agent(Json::parse(R"({"quarantined": "true", "sync_reason": "r"})")).find("quarantined:      no\n"
                                                                                              "last seen"),
            std::string::npos);
  // A reason without a state is still shown, after the placeholder.
  EXPECT_NE(format_agent(Json::parse(R"({"sync_reason": "r"})")).find("sync:             - (r)\n"), std::string::npos);
}

}  // namespace
}  // namespace wick
