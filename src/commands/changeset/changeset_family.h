// `changeset`: change sets on the server, from submitting the working copy
// to review, merge and close.
#pragma once

#include <any>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/error.h"
#include "grammar/value_enums.h"

namespace wick {

struct CommandDef;
class Matches;
struct CommandContext;

// An optional `cs` is the change set named on the command line; without
// it, the one the working copy last submitted.
struct ChangeSetSubmit {
  std::string title;
  std::optional<std::string> external_ref;
};
struct ChangeSetValidate {
  std::optional<std::string> cs;
};
struct ChangeSetRevert {
  std::int64_t rev = 0;
  std::string title;
  std::optional<std::string> external_ref;
};
struct ChangeSetList {
  std::optional<std::string> state;
  bool mine = false;
  bool needs_review = false;
};
struct ChangeSetShow {
  std::optional<std::string> cs;
};
struct ChangeSetReview {
  std::string cs;
  ReviewDecision decision = ReviewDecision::Approve;
  std::optional<std::string> comment;
  std::vector<std::string> acting_as;
};
struct ChangeSetMerge {
  std::optional<std::string> cs;
  bool rollout = false;
};
struct ChangeSetClose {
  std::optional<std::string> cs;
};
using ChangeSetCommand = std::variant<ChangeSetSubmit, ChangeSetValidate, ChangeSetRevert, ChangeSetList, ChangeSetShow,
                                      ChangeSetReview, ChangeSetMerge, ChangeSetClose>;

void augment_changeset_command(CommandDef& command);
// A ChangeSetCommand record.
Result<std::any> read_changeset_command(const Matches& matches);
Result<int> run_changeset_command(const CommandContext& ctx, const std::any& args);

}  // namespace wick
