// `enrollment-token`: tokens with which agents enroll; a new one is shown once
// with install instructions for its agent kind.
#pragma once

#include <any>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/error.h"

namespace wick {

struct CommandDef;
class Matches;
struct CommandContext;

struct EnrollmentTokenList {};
struct EnrollmentTokenCreate {
  std::string name;
  std::string agent_kind;
  std::vector<std::string> labels;
  std::optional<std::string> host_kind;
  std::optional<std::string> owner;
  std::optional<std::string> mode;
  std::optional<std::string> expires;
  bool requires_approval = false;
  std::optional<std::int64_t> max_uses;
};
struct EnrollmentTokenRevoke {
  // As typed: the token's id, or its name.
  std::string id;
};
using EnrollmentTokenCommand = std::variant<EnrollmentTokenList, EnrollmentTokenCreate, EnrollmentTokenRevoke>;

void augment_enrollment_token_command(CommandDef& command);
// An EnrollmentTokenCommand record.
Result<std::any> read_enrollment_token_command(const Matches& matches);
Result<int> run_enrollment_token_command(const CommandContext& ctx, const std::any& command);

}  // namespace wick
