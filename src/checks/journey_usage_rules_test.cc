/*
 * Feeds small TOML documents through rule_findings and compares the result with lines of the form
 * code|path|message. The lists are compared as a whole, so a missing or extra finding, or a
 * different order, fails a case. The journey and usage helpers fill in the fields that a case does
 * not care about, and the rest of the text carries what is being tested. The script size test is
 * the exception: it calls check_journey_rules directly on a record made in memory.
 */
#include "checks/journey_usage_rules.h"

#include <gtest/gtest.h>

#include "checks/testing/rule_findings.h"
#include "spec/journey_records.h"

namespace wick {
namespace {

using testing::rule_findings;
using testing::spec_text;
using Lines = std::vector<std::string>;

// The texts are put between quotes as they are, so a quote or backslash in them would have to be
// escaped for TOML by the caller.
std::string journey(std::string_view interval, std::string_view timeout, std::string_view rest) {
  return spec_text("Journey", "j",
                   "interval = \"" + std::string(interval) + "\"\ntimeout = \"" + std::string(timeout) +
                       "\"\nselector = {}\nscript = \"x\"\n" + std::string(rest));
}

// A target that passes the rules, for cases about something else. It ends in a line feed so that a
// case can add desktop or secrets on the next line.
constexpr const char* kBrowser = "browser = { startUrl = \"https://a.example\" }\n";

TEST(JourneyRules, Cases) {
  // Both limits of the timeout are covered: "60.9s" still counts as 60 seconds, "61s" is over. The
  // case with both targets has a blank app as well, yet expects one finding, because the app is
  // looked at only when desktop is the sole target. The blank app holds an ideographic space, so
  // trimming has to go beyond ASCII.
  struct Case {
    const char* name;
    std::string toml;
    Lines expected;
  } cases[] = {
      {"valid", journey("1m", "60s", kBrowser), {}},
      {"fraction of a second over 60 passes", journey("1m", "60.9s", kBrowser), {}},
      {"timeout over a minute",
       journey("1m", "61s", kBrowser),
       {"journey.timeout|spec.timeout|timeout is at most 60s"}},
      {"unparsable timeout reported once",
       journey("x", "soon", kBrowser),
       {"spec.invalid_duration|spec.interval|invalid duration \"x\"",
        "spec.invalid_duration|spec.timeout|invalid duration \"soon\""}},
      {"neither target", journey("1m", "1s", ""), {"journey.target|spec|a journey has either browser or desktop"}},
      {"both targets",
       journey("1m", "1s", std::string(kBrowser) + "desktop = { app = \"  \" }\n"),
       {"journey.target|spec|a journey has either browser or desktop"}},
      {"blank app",
       journey("1m", "1s", "desktop = { app = \" \\u3000 \" }\n"),
       {"journey.app|spec.desktop.app|desktop.app names the app to start"}},
      {"upper-case scheme",
       journey("1m", "1s", "browser = { startUrl = \"HTTPS://a\" }\n"),
       {"journey.start_url|spec.browser.startUrl|startUrl must be an http(s) URL"}},
      {"bare http scheme passes", journey("1m", "1s", "browser = { startUrl = \"http://\" }\n"), {}},
      {"secret name and ref, path unquoted",
       journey("1m", "1s", std::string(kBrowser) + "secrets = { db-pass = { secretRef = \"db-pass\" } }\n"),
       {"journey.secret_name|spec.secrets.db-pass|secret name \"db-pass\" must match [A-Za-z0-9_]+",
        "journey.secret_name|spec.secrets.db-pass|secretRef \"db-pass\" is not a Secret name"}},
  };
  for (const Case& c : cases) EXPECT_EQ(rule_findings("journeys/j.toml", c.toml), c.expected) << c.name;
}

// The file reader refuses longer strings already; the rule stands on its own
// for journeys made in memory.
TEST(JourneyRules, ScriptSizeLimitIsInclusive) {
  // The last size that is accepted and the first that is refused.
  for (std::size_t size : {262144u, 262145u}) {
    Journey journey;
    // Interval, timeout and browser are given valid values so that no other rule adds a finding.
    journey.interval = "1m";
    journey.timeout = "1s";
    journey.browser = Browser{"https://a", {}, std::nullopt};
    journey.script = std::string(size, 'x');
    std::vector<Diagnostic> found;
    check_journey_rules("journeys/j.toml", journey, found);
    Lines expected;
    // Stays an empty list for the accepted size, so any finding at all fails that round.
    if (size > 262144) expected = {"journey.script_size|spec.script|script is larger than 256 KiB"};
    EXPECT_EQ(testing::finding_lines(found), expected) << size;
  }
}

// `rest` has to come last: a case may open [[spec.products]] tables, and in TOML a plain key
// written after such a header would belong to that table instead of spec.
std::string usage(std::string_view interval, int port, std::string_view rest) {
  return spec_text("Usage", "u",
                   "selector = {}\ninterval = \"" + std::string(interval) + "\"\nport = " + std::to_string(port) +
                       "\n" + std::string(rest));
}

TEST(UsageRules, Cases) {
  // Several cases pin down how rules work together. "3599.5s" is too short because its fraction
  // does not count, while an interval that does not parse gives no second finding about its
  // length. Two products named "Mail" are each refused by the pattern and never called a repeat.
  // Of three domains with one normalised form the first passes, and each later one is paired with
  // the spelling just before it. An empty domain list does not keep idleThreshold from being
  // checked.
  struct Case {
    const char* name;
    std::string toml;
    Lines expected;
  } cases[] = {
      {"valid", usage("90m", 1024, "apps = { unmapped = \"bucket\" }"), {}},
      {"short interval and low port",
       usage("3599.5s", 1023, ""),
       {"usage.interval|spec.interval|interval is at least 1h: the source reports whole hours",
        "usage.port|spec.port|port is above 1023"}},
      {"unparsable interval reported once",
       usage("hourly", 2000, ""),
       {"spec.invalid_duration|spec.interval|invalid duration \"hourly\""}},
      {"unmapped",
       usage("1h", 2000, "apps = { unmapped = \"Drop\" }"),
       {"usage.unmapped|spec.apps.unmapped|unmapped is drop or bucket, not \"Drop\""}},
      {"repeat and reserved names",
       usage("1h", 2000,
             "[[spec.products]]\nname = \"mail\"\nmatch = [\"m*\"]\n"
             "[[spec.products]]\nname = \"mail\"\nmatch = [\"m*\"]\n"
             "[[spec.products]]\nname = \"other\"\nmatch = [\"o*\"]\n"),
       {"usage.product_name|spec.products.1.name|product \"mail\" is named twice",
        "usage.product_name|spec.products.2.name|\"other\" is the name unmatched apps are reported under"}},
      {"invalid names never enter the seen set",
       usage("1h", 2000,
             "[[spec.products]]\nname = \"Mail\"\nmatch = [\"m*\"]\n"
             "[[spec.products]]\nname = \"Mail\"\nmatch = []\n"),
       {"usage.product_name|spec.products.0.name|product name \"Mail\" must match [a-z0-9_-]+",
        "usage.product_name|spec.products.1.name|product name \"Mail\" must match [a-z0-9_-]+",
        "usage.product_match|spec.products.1.match|a product needs at least one match pattern"}},
      {"bad pattern shows the compiler's text",
       usage("1h", 2000, "[[spec.products]]\nname = \"a\"\nmatch = [\"ok\", \"[a\"]\n"),
       {"usage.product_match|spec.products.0.match.1|pattern \"[a\": unterminated ["}},
      {"domains normalised",
       usage("1h", 2000, "web = { domains = [\"*.Mail.Example\", \"mail.example\", \"MAIL.EXAMPLE\"] }"),
       {"usage.web_domains|spec.web.domains.1|\"mail.example\" and \"*.Mail.Example\" would both be "
        "reported as \"mail.example\"",
        "usage.web_domains|spec.web.domains.2|\"MAIL.EXAMPLE\" and \"mail.example\" would both be "
        "reported as \"mail.example\""}},
      {"allowlist wildcard and empty",
       usage("1h", 2000, "web = { domains = [\"*\", \"\", \"a\\\\\"] }"),
       {"usage.web_domains|spec.web.domains.0|a domain allowlist cannot be \"*\"",
        "usage.web_domains|spec.web.domains.1|a domain allowlist cannot be \"*\"",
        "usage.web_domains|spec.web.domains.2|domain \"a\\\\\": trailing backslash"}},
      {"no domains, then idle threshold",
       usage("1h", 2000, "web = { domains = [], idleThreshold = \"idle\" }"),
       {"usage.web_domains|spec.web.domains|web.domains lists the domains to count; without one, "
        "remove web",
        "spec.invalid_duration|spec.web.idleThreshold|invalid idleThreshold \"idle\""}},
  };
  // The case name is printed on failure, since the compared lines alone do not tell which document
  // they came from.
  for (const Case& c : cases) EXPECT_EQ(rule_findings("usage/u.toml", c.toml), c.expected) << c.name;
}

}  // namespace
}  // namespace wick
