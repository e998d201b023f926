/*
 * Holds the field tables of the rollout and approval policy records. RolloutPolicy is built from
 * AppliesTo, Stage and Guardrails, and Stage from Window, each with a table of its own. Only the
 * two outer policies get read and write entries here, at the end. Each table is a function-local
 * static, built on the first call and returned by reference from then on.
 */
#include "spec/policy_records.h"

#include "spec/record_entries.h"

namespace wick {

const RecordTable& record_table(RecordTag<AppliesTo>) {
  // The only field is a list, so the array form has two levels: [[]] is an AppliesTo with no agent
  // kinds.
  static const RecordTable table("AppliesTo",
                                 {field<&AppliesTo::agentKinds>("agentKinds").required().always_written()});
  return table;
}

const RecordTable& record_table(RecordTag<Window>) {
  // All four fields are required, so the array form needs all four elements, as in [["mon"], "1",
  // "2", "UTC"]. An empty `days` is still written, because a window without that key is refused on
  // reading.
  static const RecordTable table("Window", {
                                               field<&Window::days>("days").required().always_written(),
                                               field<&Window::from>("from").required(),
                                               field<&Window::to>("to").required(),
                                               field<&Window::timeZone>("timeZone").required(),
                                           });
  return table;
}

const RecordTable& record_table(RecordTag<Stage>) {
  // A false `approval` is left out and comes back as false from the member's default. The last
  // three fields may be absent, so ["all", {}] is a full stage.
  static const RecordTable table("Stage", {
                                              field<&Stage::name>("name").required(),
                                              field<&Stage::selector>("selector").required(),
                                              field<&Stage::bakeTime>("bakeTime"),
                                              field<&Stage::windows>("windows"),
                                              field<&Stage::approval>("approval").omit_false(),
                                          });
  return table;
}

const RecordTable& record_table(RecordTag<Guardrails>) {
  // Nothing is required, so {} is a valid value with all three ratios unset.
  static const RecordTable table("Guardrails", {
                                                   field<&Guardrails::minInSyncRatio>("minInSyncRatio"),
                                                   field<&Guardrails::maxHealthRegression>("maxHealthRegression"),
                                                   field<&Guardrails::maxNotReporting>("maxNotReporting"),
                                               });
  return table;
}

const RecordTable& record_table(RecordTag<RolloutPolicy>) {
  // `stages` may be empty but not absent, which is why it is written even when empty. `guardrails`
  // may be absent and then keeps its default value.
  static const RecordTable table("RolloutPolicy",
                                 {
                                     field<&RolloutPolicy::appliesTo>("appliesTo").required(),
                                     field<&RolloutPolicy::stages>("stages").required().always_written(),
                                     field<&RolloutPolicy::guardrails>("guardrails"),
                                 });
  return table;
}

const RecordTable& record_table(RecordTag<ApprovalPolicy>) {
  // Only `anyHost` is required; a false `requireExternalRef` is dropped on writing, as `approval`
  // is in Stage.
  static const RecordTable table("ApprovalPolicy",
                                 {
                                     field<&ApprovalPolicy::anyHost>("anyHost").required(),
                                     field<&ApprovalPolicy::requireExternalRef>("requireExternalRef").omit_false(),
                                     field<&ApprovalPolicy::externalRefPattern>("externalRefPattern"),
                                 });
  return table;
}

WICK_DEFINE_READ_ENTRY(RolloutPolicy, rollout_policy)
WICK_DEFINE_READ_ENTRY(ApprovalPolicy, approval_policy)
WICK_DEFINE_WRITER(RolloutPolicy, rollout_policy)
WICK_DEFINE_WRITER(ApprovalPolicy, approval_policy)

}  // namespace wick
