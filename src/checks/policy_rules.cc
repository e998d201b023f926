/*
 * Appends a diagnostic to the caller's list for each broken rule in a rollout, settings or
 * placement record. The checks go on after a finding, so one record can yield several, in the
 * order the rules run. Plain durations are validated by parsing them, often through
 * check_durations, which pairs a field's name with the address of its optional value; absent
 * values are skipped. A few fields have bounds as well, such as the telemetry interval and the
 * silentAgents floor.
 */
#include "checks/policy_rules.h"

#include <cmath>
#include <set>
#include <string>
#include <utility>

#include "checks/diagnostic_builders.h"
#include "core/names.h"
#include "core/text.h"
#include "core/unicode.h"
#include "spec/placement_record.h"
#include "spec/policy_records.h"
#include "spec/settings_records.h"

namespace wick {
namespace {

using Field = std::pair<const char*, const std::optional<std::string>*>;

// Each set duration that does not parse, at spec.<field>.
void check_durations(std::string_view file, std::initializer_list<Field> fields, std::vector<Diagnostic>& out) {
  for (const auto& [field, value] : fields) {
    // `*value` is the optional and `**value` its text, so the presence test has to come first.
    if (*value && !parse_duration(**value)) {
      add_finding(out, file, "spec.invalid_duration", "invalid duration " + quoted(**value),
                  std::string("spec.") + field);
    }
  }
}

// Returns a reference because callers put its address in a field list. The static empty optional
// keeps that address valid when there is no heartbeat, and reads as an unset field.
const std::optional<std::string>& heartbeat_interval(const std::optional<Heartbeat>& heartbeat) {
  static const std::optional<std::string> kNone;
  return heartbeat ? heartbeat->interval : kNone;
}

// A leading double underscore is refused though a single one is fine: "_" and "_x" pass, "__x" and
// "9lives" fail.
bool is_label_name(std::string_view text) {
  if (text.empty()) return false;
  auto head = [](char c) { return is_ascii_letter(c) || c == '_'; };
  if (!head(text[0])) return false;
  for (char c : text) {
    if (!head(c) && !is_ascii_digit(c)) return false;
  }
  return text.substr(0, 2) != "__";
}

}  // namespace

bool telemetry_interval_in_range(const Result<Duration>& parsed) {
  // The nanos test refuses fractions inside the range: 30.5s has 30 seconds but nonzero nanos. A
  // failed parse stops at the first operand, before the value is read.
  return parsed && parsed->nanos == 0 && parsed->seconds >= 15 && parsed->seconds <= 300;
}

void check_rollout_rules(std::string_view file, const RolloutPolicy& policy, std::vector<Diagnostic>& out) {
  if (policy.stages.empty()) {
    add_finding(out, file, "rollout.no_stages", "a RolloutPolicy needs at least one stage", "spec.stages");
  }
  for (const Stage& stage : policy.stages) {
    if (stage.bakeTime && !parse_duration(*stage.bakeTime)) {
      // The path is left empty here, so the quoted text is what points to the stage.
      add_finding(out, file, "spec.invalid_duration", "invalid bakeTime " + quoted(*stage.bakeTime), "");
    }
  }
  const Guardrails& g = policy.guardrails;
  for (const auto* ratio : {&g.minInSyncRatio, &g.maxHealthRegression, &g.maxNotReporting}) {
    // Written as a negated range test so that NaN, for which both comparisons are false, counts as
    // out of range. Two bad ratios give two identical findings.
    if (*ratio && !(**ratio >= 0.0 && **ratio <= 1.0)) {
      add_finding(out, file, "rollout.guardrail_range", "guardrails are ratios between 0 and 1", "spec.guardrails");
    }
  }
}

void check_settings_rules(std::string_view file, const TelegrafSettings& s, std::vector<Diagnostic>& out) {
  check_durations(file, {{"watchInterval", &s.watchInterval}, {"heartbeat.interval", &heartbeat_interval(s.heartbeat)}},
                  out);
}

void check_settings_rules(std::string_view file, const ElasticSettings& s, std::vector<Diagnostic>& out) {
  check_durations(file, {{"pollTimeout", &s.pollTimeout}}, out);
  if (s.upgradeSourceUri && s.upgradeSourceUri->substr(0, 8) != "https://") {
    add_finding(out, file, "settings.upgrade_source",
                "upgradeSourceUri " + quoted(*s.upgradeSourceUri) + " is not an https:// URL", "spec.upgradeSourceUri");
  }
}

void check_settings_rules(std::string_view file, const VectorSettings& s, std::vector<Diagnostic>& out) {
  // Text that does not parse also lands here, so "soon" gets this finding and no
  // spec.invalid_duration.
  if (s.telemetry && s.telemetry->interval && !telemetry_interval_in_range(parse_duration(*s.telemetry->interval))) {
    add_finding(out, file, "vector.telemetry_interval", "telemetry.interval must be whole seconds from 15s to 5m",
                "spec.telemetry.interval");
  }
  if (s.tap) {
    const VectorTap& tap = *s.tap;
    if (tap.maxSeconds && (*tap.maxSeconds < 1 || *tap.maxSeconds > 300)) {
      add_finding(out, file, "vector.tap_seconds", "tap.maxSeconds must be 1 to 300", "spec.tap.maxSeconds");
    }
    if (tap.maxEvents && (*tap.maxEvents < 1 || *tap.maxEvents > 500)) {
      add_finding(out, file, "vector.tap_events", "tap.maxEvents must be 1 to 500", "spec.tap.maxEvents");
    }
    bool empty_key = false;
    // Folded into one flag, so two empty keys still give a single finding.
    for (const std::string& key : tap.redact) empty_key = empty_key || key.empty();
    if (empty_key) {
      add_finding(out, file, "vector.tap_redact", "tap.redact holds non-empty keys", "spec.tap.redact");
    }
  }
  // The telemetry interval has its own rule above and is not a plain duration here.
  check_durations(file, {{"pollInterval", &s.pollInterval}, {"heartbeat.interval", &heartbeat_interval(s.heartbeat)}},
                  out);
}

void check_settings_rules(std::string_view file, const LogstashSettings& s, std::vector<Diagnostic>& out) {
  // Static, so its address can go into the field list; being unset, it makes check_durations skip
  // the entry.
  static const std::optional<std::string> kNone;
  check_durations(
      file, {{"pollInterval", &s.pollInterval}, {"heartbeat.interval", s.heartbeat ? &s.heartbeat->interval : &kNone}},
      out);
}

void check_settings_rules(std::string_view file, const RetentionSettings& s, std::vector<Diagnostic>& out) {
  check_durations(file,
                  {{"statusEvents", &s.statusEvents},
                   {"agentLogs", &s.agentLogs},
                   {"secretDeliveries", &s.secretDeliveries},
                   {"artifactsUnreferenced", &s.artifactsUnreferenced},
                   {"silentAgents", &s.silentAgents},
                   {"diagnostics", &s.diagnostics}},
                  out);
  if (s.silentAgents) {
    auto parsed = parse_duration(*s.silentAgents);
    // Unparsable text was already reported by check_durations and is passed over here. Whole
    // seconds are enough to compare: 86399.9s has 86399 and fails, 24h has 86400 and passes.
    if (parsed && parsed->seconds < 86400) {
      add_finding(out, file, "settings.silent_agents",
                  "silentAgents " + quoted(*s.silentAgents) + " is shorter than 1d", "spec.silentAgents");
    }
  }
}

void check_settings_rules(std::string_view file, const AlertingSettings& s, std::vector<Diagnostic>& out) {
  // Duplicates collapse in the set: "team", "team", "__x" leaves 2 entries for 3 labels. The views
  // borrow from `s.labels`, which must stay unchanged while the set is in use.
  std::set<std::string_view> distinct(s.labels.begin(), s.labels.end());
  if (distinct.size() != s.labels.size()) {
    add_finding(out, file, "settings.alerting", "labels must be distinct", "spec.labels");
  }
  for (const auto* list : {&s.labels, &s.requiredTags, &s.requiredAnyTags, &s.forbiddenTags, &s.forbiddenAlertLabels}) {
    for (const std::string& entry : *list) {
      if (!is_label_name(entry)) {
        add_finding(out, file, "settings.alerting", quoted(entry) + " is not a label name", "spec");
      }
    }
  }
}

void check_placement_rules(std::string_view file, const Placement& placement, std::vector<Diagnostic>& out) {
  // The loop below still runs after a wrong count, so two labels with one bad key give two
  // findings, while an empty map gives this one alone.
  if (placement.label.size() != 1) {
    add_finding(out, file, "placement.label", "label sets exactly one key", "spec.label");
  }
  for (const auto& [key, value] : placement.label) {
    // A bad key and a bad value share one finding, which quotes the key in both cases.
    if (!check_label_key(key) || !is_valid_label_value(value)) {
      add_finding(out, file, "placement.label", "invalid label " + quoted(key), "spec.label");
    }
  }
  if (placement.grace && !parse_duration(*placement.grace)) {
    add_finding(out, file, "spec.invalid_duration", "invalid grace " + quoted(*placement.grace), "spec.grace");
  }
  if (placement.spread && !check_label_key(*placement.spread)) {
    add_finding(out, file, "placement.spread", "invalid spread key " + quoted(*placement.spread), "spec.spread");
  }
}

}  // namespace wick
