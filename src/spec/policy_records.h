// The records of RolloutPolicy and ApprovalPolicy documents: the agent kinds
// a rollout policy applies to, its ordered stages with their hosts and time
// windows, and its health guardrails; an approval policy's hosts and
// external-reference rule.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/agent_kind.h"
#include "core/error.h"
#include "core/json.h"
#include "core/selector.h"
#include "spec/agent_kind_json.h"
#include "spec/record_table.h"
#include "spec/selector_value.h"

namespace wick {

struct AppliesTo {
  std::vector<AgentKind> agentKinds;
  friend bool operator==(const AppliesTo&, const AppliesTo&) = default;
};
const RecordTable& record_table(RecordTag<AppliesTo>);

struct Window {
  std::vector<std::string> days;
  std::string from;
  std::string to;
  std::string timeZone;
  friend bool operator==(const Window&, const Window&) = default;
};
const RecordTable& record_table(RecordTag<Window>);

struct Stage {
  std::string name;
  Selector selector;
  std::optional<std::string> bakeTime;
  std::vector<Window> windows;
  bool approval = false;
  friend bool operator==(const Stage&, const Stage&) = default;
};
const RecordTable& record_table(RecordTag<Stage>);

// Ratios between 0 and 1, checked later.
struct Guardrails {
  std::optional<double> minInSyncRatio;
  std::optional<double> maxHealthRegression;
  std::optional<double> maxNotReporting;
  friend bool operator==(const Guardrails&, const Guardrails&) = default;
};
const RecordTable& record_table(RecordTag<Guardrails>);

struct RolloutPolicy {
  AppliesTo appliesTo;
  std::vector<Stage> stages;
  Guardrails guardrails;
  friend bool operator==(const RolloutPolicy&, const RolloutPolicy&) = default;
};
const RecordTable& record_table(RecordTag<RolloutPolicy>);

struct ApprovalPolicy {
  Selector anyHost;
  bool requireExternalRef = false;
  std::optional<std::string> externalRefPattern;
  friend bool operator==(const ApprovalPolicy&, const ApprovalPolicy&) = default;
};
const RecordTable& record_table(RecordTag<ApprovalPolicy>);

// Entries: a failure carries a SpecReadError (record_reader.h).
Result<RolloutPolicy> deserialize_rollout_policy(Json value);
Result<ApprovalPolicy> deserialize_approval_policy(Json value);

Json serialize_rollout_policy(const RolloutPolicy& policy);
Json serialize_approval_policy(const ApprovalPolicy& policy);

}  // namespace wick
