// The offline rules of RolloutPolicy, Settings and Placement documents.
#pragma once

#include <string_view>
#include <vector>

#include "core/diagnostic.h"
#include "core/duration.h"
#include "core/error.h"

namespace wick {

struct RolloutPolicy;
struct Placement;
struct TelegrafSettings;
struct ElasticSettings;
struct VectorSettings;
struct LogstashSettings;
struct RetentionSettings;
struct AlertingSettings;

// True when the text parsed to whole seconds from 15 through 300.
bool telemetry_interval_in_range(const Result<Duration>& parsed);

void check_rollout_rules(std::string_view file, const RolloutPolicy& policy, std::vector<Diagnostic>& diagnostics);

// The Settings records with rules; the others (journeys, usage, assistant)
// have none.
void check_settings_rules(std::string_view file, const TelegrafSettings& settings,
                          std::vector<Diagnostic>& diagnostics);
void check_settings_rules(std::string_view file, const ElasticSettings& settings, std::vector<Diagnostic>& diagnostics);
void check_settings_rules(std::string_view file, const VectorSettings& settings, std::vector<Diagnostic>& diagnostics);
void check_settings_rules(std::string_view file, const LogstashSettings& settings,
                          std::vector<Diagnostic>& diagnostics);
void check_settings_rules(std::string_view file, const RetentionSettings& settings,
                          std::vector<Diagnostic>& diagnostics);
void check_settings_rules(std::string_view file, const AlertingSettings& settings,
                          std::vector<Diagnostic>& diagnostics);

void check_placement_rules(std::string_view file, const Placement& placement, std::vector<Diagnostic>& diagnostics);

}  // namespace wick
