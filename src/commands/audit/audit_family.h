// `audit`: the tenant's audit chain and the sinks that export it.
#pragma once

#include <any>
#include <optional>
#include <span>
#include <string>
#include <variant>

#include "core/error.h"
#include "core/json_fwd.h"
#include "output/table.h"

namespace wick {

struct CommandDef;
class Matches;
struct CommandContext;

// The filters go to the server as typed, but for `object`, KIND/ID.
struct AuditEvents {
  std::optional<std::string> object;
  std::optional<std::string> actor;
  std::optional<std::string> since;
  std::optional<std::string> action;
};
struct AuditSinkList {};
// FILE is the JSON body, sent as it is.
struct AuditSinkCreate {
  std::string file;
};
struct AuditSinkUpdate {
  std::string id;
  std::string file;
};
struct AuditSinkDelete {
  std::string id;
};
using AuditCommand = std::variant<AuditEvents, AuditSinkList, AuditSinkCreate, AuditSinkUpdate, AuditSinkDelete>;

void augment_audit_command(CommandDef& command);
// An AuditCommand record.
Result<std::any> read_audit_command(const Matches& matches);
Result<int> run_audit_command(const CommandContext& ctx, const std::any& args);

// The columns of the table of the audit sinks.
std::span<const Column> audit_sink_columns();

}  // namespace wick
