/*
 * Checks Journey and Usage records that are already read into memory and appends a finding for
 * each broken rule. The two public functions are independent of each other; check_usage_rules
 * passes the products, and web when it is set, to helpers of its own. The rules do not stop at the
 * first problem, so one document can give several findings, in the order of the checks. Where a
 * value cannot be parsed, its range rule is skipped so that it is reported once.
 */
#include "checks/journey_usage_rules.h"

#include <map>
#include <set>
#include <string>

#include "checks/diagnostic_builders.h"
#include "core/duration.h"
#include "core/glob.h"
#include "core/text.h"
#include "core/unicode.h"
#include "spec/journey_records.h"
#include "spec/usage_records.h"

namespace wick {
namespace {

bool is_secret_name(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    bool ok = is_ascii_alnum(c) || c == '_';
    if (!ok) return false;
  }
  return true;
}

bool is_product_name(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    bool ok = is_ascii_lower(c) || is_ascii_digit(c) || c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

// White space trimmed, every leading "*." dropped, ASCII letters lowered.
std::string normalise_domain(std::string_view domain) {
  std::string_view text = trim(domain);
  while (text.starts_with("*.")) text.remove_prefix(2);
  return ascii_lower(text);
}

void check_usage_products(std::string_view file, const Usage& usage, std::vector<Diagnostic>& out) {
  // Holds only names that passed the pattern, so two products called "Mail" give two pattern
  // findings and none about a repeat.
  std::set<std::string, std::less<>> seen;
  for (std::size_t i = 0; i < usage.products.size(); ++i) {
    const Product& product = usage.products[i];
    const std::string base = "spec.products." + std::to_string(i) + ".";
    if (!is_product_name(product.name)) {
      add_finding(out, file, "usage.product_name", "product name " + quoted(product.name) + " must match [a-z0-9_-]+",
                  base + "name");
    } else if (!seen.insert(product.name).second) {
      add_finding(out, file, "usage.product_name", "product " + quoted(product.name) + " is named twice",
                  base + "name");
    }
    // Stands apart from the chain above, so a second product named "other" is reported both as a
    // repeat and as reserved.
    if (product.name == "other") {
      add_finding(out, file, "usage.product_name",
                  quoted(product.name) + " is the name unmatched apps are reported under", base + "name");
    }
    if (product.match.empty()) {
      add_finding(out, file, "usage.product_match", "a product needs at least one match pattern", base + "match");
    }
    // Patterns are compiled only to see whether they are valid. Every bad one is reported under
    // its own index, such as spec.products.0.match.1.
    for (std::size_t j = 0; j < product.match.size(); ++j) {
      auto compiled = compile_glob(product.match[j]);
      if (!compiled) {
        add_finding(out, file, "usage.product_match",
                    "pattern " + quoted(product.match[j]) + ": " + compiled.error().to_string(),
                    base + "match." + std::to_string(j));
      }
    }
  }
}

void check_usage_web(std::string_view file, const UsageWeb& web, std::vector<Diagnostic>& out) {
  if (web.domains.empty()) {
    add_finding(out, file, "usage.web_domains", "web.domains lists the domains to count; without one, remove web",
                "spec.web.domains");
  }
  // Maps each normalised domain to the spelling that last produced it, so that the message can
  // show both spellings.
  std::map<std::string, std::string, std::less<>> normalised;
  for (std::size_t k = 0; k < web.domains.size(); ++k) {
    const std::string& domain = web.domains[k];
    const std::string path = "spec.web.domains." + std::to_string(k);
    auto compiled = compile_glob(domain);
    if (!compiled) {
      add_finding(out, file, "usage.web_domains", "domain " + quoted(domain) + ": " + compiled.error().to_string(),
                  path);
      // A domain refused here or just below does not enter the map, so it cannot also count as a
      // repeat.
      continue;
    }
    // The empty domain needs a test of its own because it compiles as a pattern without error.
    if (domain.empty() || domain == "*") {
      add_finding(out, file, "usage.web_domains", "a domain allowlist cannot be \"*\"", path);
      continue;
    }
    std::string key = normalise_domain(domain);
    auto [it, inserted] = normalised.try_emplace(key, domain);
    if (!inserted) {
      add_finding(out, file, "usage.web_domains",
                  quoted(domain) + " and " + quoted(std::string_view(it->second)) + " would both be reported as " +
                      quoted(std::string_view(key)),
                  path);
      // Updated only after the message is built, which needs the earlier spelling. With
      // "*.Mail.Example", "mail.example" and "MAIL.EXAMPLE", the third is therefore compared with
      // the second, not the first.
      it->second = domain;
    }
  }
  if (web.idleThreshold && !parse_duration(*web.idleThreshold)) {
    add_finding(out, file, "spec.invalid_duration", "invalid idleThreshold " + quoted(*web.idleThreshold),
                "spec.web.idleThreshold");
  }
}

}  // namespace

void check_journey_rules(std::string_view file, const Journey& journey, std::vector<Diagnostic>& out) {
  // Pairs each key with its text so that one loop reports both under the right path, interval
  // before timeout.
  const std::pair<const char*, const std::string*> durations[] = {{"interval", &journey.interval},
                                                                  {"timeout", &journey.timeout}};
  for (const auto& [key, text] : durations) {
    if (!parse_duration(*text)) {
      add_finding(out, file, "spec.invalid_duration", "invalid duration " + quoted(*text), std::string("spec.") + key);
    }
  }
  auto timeout = parse_duration(journey.timeout);
  // A timeout that does not parse was reported in the loop above and is passed over here. The
  // comparison uses the whole seconds, so "60.9s" passes and "61s" does not.
  if (timeout && timeout->seconds > 60) {
    add_finding(out, file, "journey.timeout", "timeout is at most 60s", "spec.timeout");
  }
  // The size counts bytes, and exactly 262144 of them are still accepted.
  if (journey.script.size() > 262144) {
    add_finding(out, file, "journey.script_size", "script is larger than 256 KiB", "spec.script");
  }
  // Equal flags mean both targets or neither. Past this test exactly one is set, which is why the
  // last branch may read browser without testing it.
  if (journey.browser.has_value() == journey.desktop.has_value()) {
    add_finding(out, file, "journey.target", "a journey has either browser or desktop", "spec");
  } else if (journey.desktop) {
    if (trim(journey.desktop->app).empty()) {
      add_finding(out, file, "journey.app", "desktop.app names the app to start", "spec.desktop.app");
    }
  } else if (!journey.browser->startUrl.starts_with("https://") && !journey.browser->startUrl.starts_with("http://")) {
    add_finding(out, file, "journey.start_url", "startUrl must be an http(s) URL", "spec.browser.startUrl");
  }
  for (const auto& [name, ref] : journey.secrets) {
    // The name goes into the path unquoted, and a finding about the secretRef carries this same
    // path.
    const std::string path = "spec.secrets." + name;
    if (!is_secret_name(name)) {
      add_finding(out, file, "journey.secret_name", "secret name " + quoted(name) + " must match [A-Za-z0-9_]+", path);
    }
    if (!is_secret_name(ref.secretRef)) {
      add_finding(out, file, "journey.secret_name", "secretRef " + quoted(ref.secretRef) + " is not a Secret name",
                  path);
    }
  }
}

void check_usage_rules(std::string_view file, const Usage& usage, std::vector<Diagnostic>& out) {
  auto interval = parse_duration(usage.interval);
  // Whole seconds count here too: "3599.5s" has 3599 and is too short, "90m" has 5400 and passes.
  if (!interval) {
    add_finding(out, file, "spec.invalid_duration", "invalid duration " + quoted(usage.interval), "spec.interval");
  } else if (interval->seconds < 3600) {
    add_finding(out, file, "usage.interval", "interval is at least 1h: the source reports whole hours",
                "spec.interval");
  }
  if (usage.port < 1024) add_finding(out, file, "usage.port", "port is above 1023", "spec.port");
  // An unset value is accepted. The comparison is by case, so "Drop" is refused.
  if (usage.apps.unmapped && *usage.apps.unmapped != "drop" && *usage.apps.unmapped != "bucket") {
    add_finding(out, file, "usage.unmapped", "unmapped is drop or bucket, not " + quoted(*usage.apps.unmapped),
                "spec.apps.unmapped");
  }
  check_usage_products(file, usage, out);
  if (usage.web) check_usage_web(file, *usage.web, out);
}

}  // namespace wick
