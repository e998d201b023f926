/*
 * Tests the checks of a Targets document through its findings, and the CIDR test directly. Each
 * document case is a TOML body that is wrapped into a full document and run through the rules, and
 * its findings come back as lines of code, path and message. The complete list is compared, so a
 * case fails on an extra finding, a missing one or a changed order. Many bodies hold several
 * faults at once to show which tests still run after an earlier finding.
 */
#include "checks/target_source.h"

#include <gtest/gtest.h>

#include "checks/testing/rule_findings.h"

namespace wick {
namespace {

using testing::rule_findings;
using testing::spec_text;
using Lines = std::vector<std::string>;

// Returns the findings for one document built around `body`; an empty list means that nothing was
// reported.
Lines targets(std::string_view body) { return rule_findings("targets/t.toml", spec_text("Targets", "t", body)); }

// Shared by the cases in which the source is neither clearly a connection nor clearly a host list.
constexpr const char* kD1 =
    "targets.source|spec.source|source names a connection (with an Infoblox query or for pushes) or "
    "hosts, not both";
constexpr const char* kD2 =
    "targets.source|spec.source|query fields (networkView, networks, networkAttrs, name, dnsView) "
    "need an object";

// The first body writes `[spec.source]` last, because in TOML every key after a table header
// belongs to that table. Its attribute `name = "zz"` gives one finding, for the reserved key; the
// value goes untested as the source has no kind. The push case with an empty networkView shows
// that a field set to an empty text still counts as set, and that the view's own test is left to
// queries.
TEST(CheckTargetSource, SourceKinds) {
  struct Case {
    const char* name;
    const char* body;
    Lines expected;
  } cases[] = {
      {"D1 neither: values untested, keys, max and limits still tested",
       "max = 0\nlimits = { removedPercent = 101 }\nattrs = { name = \"zz\" }\n[spec.source]",
       {kD1, "targets.max|spec.max|max is 1 to 20000", "targets.limits|spec.limits|removedPercent is at most 100",
        "targets.attr|spec.attrs.name|attribute \"name\" must match [a-z][a-z0-9_]* and not be key, "
        "address or name"}},
      {"D1 connection and hosts", "source = { connection = \"c\", hosts = { selector = {} } }", {kD1}},
      {"D1 hosts with object", "source = { hosts = { selector = {} }, object = \"ipv4address\" }", {kD1}},
      {"D2 push with empty view", "source = { connection = \"c\", networkView = \"\" }", {kD2}},
      {"D2 hosts with networks", "source = { hosts = { selector = {} }, networks = [\"10.0.0.0/8\"] }", {kD2}},
      {"D3 connection name",
       "source = { connection = \"-c\" }",
       {"spec.invalid_name|spec.source.connection|invalid connection name \"-c\""}},
      {"push attrs: column names, reserved allowed",
       "attrs = { a = \"name\", b = \"Bad\" }\n"
       "source = { connection = \"c\" }",
       {"targets.attr|spec.attrs.b|attribute b: \"Bad\" is not a column name ([a-z][a-z0-9_]*)"}},
      {"host list attrs",
       "attrs = { a = \"labels.\", b = \"labels.zone\" }\nsource = { hosts = { selector = {} } }",
       {"targets.attr|spec.attrs.a|attribute a: \"labels.\" is not labels.<label key>"}},
      {"max bounds pass",
       "max = 20000\nlimits = { removedPercent = 100, removedMin = 999999 }\n"
       "source = { connection = \"c\" }",
       {}},
      {"max over", "max = 20001\nsource = { connection = \"c\" }", {"targets.max|spec.max|max is 1 to 20000"}},
  };
  for (const Case& c : cases) EXPECT_EQ(targets(c.body), c.expected) << c.name;
}

TEST(CheckTargetSource, Queries) {
  struct Case {
    const char* name;
    const char* body;
    Lines expected;
  } cases[] = {
      {"record:host without name, with networks, then views",
       "source = { connection = \"c\", object = \"record:host\", networks = [\"x\"], dnsView = \"\" }",
       {"targets.query|spec.source|networkView, networks and networkAttrs are for ipv4address",
        "targets.query|spec.source|record:host takes a name pattern", "targets.query|spec.source|invalid view \"\""}},
      {"record:host bad pattern",
       "source = { connection = \"c\", object = \"record:host\", name = \"[a\" }",
       {"targets.query|spec.source.name|name \"[a\": unterminated ["}},
      {"ipv4address with both lists checks every entry",
       "source = { connection = \"c\", object = \"ipv4address\", name = \"n\", "
       "networks = [\"10.0.0.0/8\", \"10.0.0.0/33\"], networkAttrs = { \"a=b\" = \"\", ok = \"\" } }",
       {"targets.query|spec.source|name and dnsView are for record:host",
        "targets.query|spec.source|ipv4address takes networks or networkAttrs",
        "targets.query|spec.source.networks|\"10.0.0.0/33\" is not an IPv4 network in CIDR notation",
        "targets.query|spec.source.networkAttrs|invalid extensible attribute \"a=b\""}},
      {"ipv4address attrs",
       "attrs = { a = \"network.extattrs.Site\", b = \"extattrs.\", c = \"extattrs.Site\" }\n"
       "source = { connection = \"c\", object = \"ipv4address\", networks = [\"10.0.0.0/8\"] }",
       {"targets.attr|spec.attrs.b|attribute b: \"extattrs.\" is not extattrs.<attribute> or "
        "network.extattrs.<attribute>"}},
      {"record:host attrs",
       "attrs = { a = \"network.extattrs.Site\" }\nsource = { connection = \"c\", object = \"record:host\", name = "
       "\"*\" }",
       {"targets.attr|spec.attrs.a|attribute a: \"network.extattrs.Site\" is not extattrs.<attribute>"}},
  };
  for (const Case& c : cases) EXPECT_EQ(targets(c.body), c.expected) << c.name;
}

TEST(IsIpv4Cidr, Cases) {
  // Besides the bounds 0 and 32, this pins the lenient forms of the prefix length: a plus sign and
  // leading zeros.
  for (const char* ok : {"10.0.0.0/8", "10.0.0.0/+8", "10.0.0.0/008", "255.255.255.255/32", "0.0.0.0/0"}) {
    EXPECT_TRUE(is_ipv4_cidr(ok)) << ok;
  }
  // The address must have exactly four parts, each without a leading zero and at most 255. The
  // twenty-digit prefix length would wrap around in an unsigned if it were summed up before the
  // bound was tested.
  for (const char* bad : {"10.0.0.0", "10.0.0.0/", "10.0.0.0/33", "10.0.0.0/-1", "010.0.0.0/8", "10.0.0/8",
                          "10.0.0.0/+", "256.0.0.0/8", "10.0.0.0.0/8", "1.2.3.4/ 8", "10.0.0.0/99999999999999999999"}) {
    EXPECT_FALSE(is_ipv4_cidr(bad)) << bad;
  }
}

}  // namespace
}  // namespace wick
