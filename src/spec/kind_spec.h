// The typed spec of each kind of document, read from the `spec` table.
// Layer, Route and Template specs are read key by key here; a Settings
// object's record is chosen by its name; the other kinds are read whole by
// their record readers.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/agent_kind.h"
#include "core/error.h"
#include "core/json.h"
#include "core/selector.h"
#include "core/spec_kind.h"
#include "spec/instances.h"
#include "spec/journey_records.h"
#include "spec/placement_record.h"
#include "spec/policy_records.h"
#include "spec/secret_records.h"
#include "spec/semantic_version.h"
#include "spec/settings_records.h"
#include "spec/targets_records.h"
#include "spec/template_records.h"
#include "spec/usage_records.h"
#include "spec/workload_records.h"

namespace wick {

// An `agentVersions` requirement, with its text exactly as written.
struct AgentVersions {
  std::string text;
  VersionRequirement requirement;
};

struct LayerSpec {
  std::int64_t precedence = 0;
  AgentKind agentKind = AgentKind::Telegraf;
  std::optional<AgentVersions> agentVersions;
  std::vector<std::string> routes;
  Selector selector;
  std::map<std::string, std::string> tags;
  std::map<std::string, std::string> tagsFromLabels;  // tag name to label key
  std::optional<std::string> upgradeTo;               // as written
  UseDefaults useDefaults;
  UseMap uses;
  std::map<std::string, Instance> instances;
};

struct RouteSpec {
  AgentKind agentKind = AgentKind::Telegraf;
  UsableBy usableBy;
  Json output = Json::object();
};

struct TemplateSpec {
  AgentKind agentKind = AgentKind::Telegraf;
  UsableBy usableBy;
  std::optional<std::string> useTag;
  ParamMap params;
  AlertMap alerts;
  std::map<std::string, TemplateInstance> instances;
};

// The record of a Settings object, in the order of the names that choose
// them: telegraf, elastic-agent, vector, logstash, journeys, usage,
// retention, assistant, alerting.
using SettingsSpec = std::variant<TelegrafSettings, ElasticSettings, VectorSettings, LogstashSettings, JourneySettings,
                                  UsageSettings, RetentionSettings, AssistantSettings, AlertingSettings>;

// One alternative per SpecKind, in the kinds' order.
using KindSpec = std::variant<LayerSpec, RouteSpec, Secret, Journey, Usage, Workload, RolloutPolicy, ApprovalPolicy,
                              SettingsSpec, Placement, TemplateSpec, Targets>;

// The typed spec of `kind`; `name` is the metadata name (it chooses the
// record of a Settings object). Fails with the first problem, one line.
Result<KindSpec> read_kind_spec(SpecKind kind, std::string_view name, const Json& spec);

// The `agentKind` of a Layer, Route or Template spec table.
Result<AgentKind> read_agent_kind(const Json& spec);

Result<AgentVersions> parse_agent_versions(std::string_view text);

// The `routes` of a Layer spec table; empty when absent.
Result<std::vector<std::string>> decode_routes_key(const Json& spec);

// The first of `keys`, in their order, that `table` has.
std::optional<std::string> find_table_key(const std::vector<std::string>& keys, const Json& table);

// The effective tags and alert labels of a use: the layer's defaults with the
// use's own entries set over them.
std::map<std::string, std::string> merge_default_tags(const Use& use, const UseDefaults& defaults);
std::map<std::string, std::string> merge_default_alert_labels(const Use& use, const UseDefaults& defaults);

}  // namespace wick
