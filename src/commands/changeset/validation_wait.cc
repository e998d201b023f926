/*
 * Waits for a validation operation to finish and reads the verdict from a change set. The first
 * function tells whether the validation could run, the second whether it passed, so a caller needs
 * both answers.
 */
#include "commands/changeset/validation_wait.h"

#include <string>

#include "commands/framework/command_context.h"
#include "commands/framework/wait_operation.h"
#include "core/json.h"
#include "core/json_text.h"
#include "core/shown_text.h"

namespace wick {

Status wait_validation(const CommandContext& ctx, const Json& operation) {
  WICK_ASSIGN(Json finished, wait_operation(ctx, operation));
  const Json& state = member_or_null(finished, "state");
  if (state.is_string() && state.get_ref<const std::string&>() == "failed") {
    const Json& error = member_or_null(finished, "error");
    const Json& detail = member_or_null(error, "detail");
    return Error("validation failed to run: " +
                 shown_text(detail.is_string() ? detail.get_ref<const std::string&>() : to_json_compact(error)));
  }
  // Any finished state but "failed" succeeds here, even a missing one.
  return {};
}

// A missing or non-boolean member counts as not passed.
bool validation_passed(const Json& change_set) {
  const Json& ok = member_or_null(member_or_null(change_set, "validation"), "ok");
  const Json& validated = member_or_null(change_set, "validated");
  return ok.is_boolean() && ok.get<bool>() && validated.is_boolean() && validated.get<bool>();
}

}  // namespace wick
